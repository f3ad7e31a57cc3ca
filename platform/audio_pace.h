// Between the audio backends and the pacing controller (audio_pace.cpp), for
// platform/ only: each backend reports its queue and sleeps when told; the
// controller, written once, decides when the caller's next frame is due.
#pragma once

// What a backend reports. playing is false when the stream is closed or not
// playing: the caller then paces on its own timer.
struct stream_queue_report {
    bool playing;
    int queued;       // frames written and not yet played
    int target;       // the queue just before a write that keeps the device fed
    int last_write;   // frames of the last write: one video frame's worth
    int rate;         // frames a second
};
stream_queue_report stream_backend_report();
// Sleeps about ms milliseconds on the host's own timer.
void stream_backend_sleep(unsigned ms);

// The schedule starts afresh at the next stream_pace (the backend opened,
// paused or restarted the stream).
void stream_pace_restart();
