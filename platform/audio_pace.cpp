// Frame pacing on the audio clock (stream_pace, see audio.h), above every
// backend: frames are spaced by what each wrote at the stream's rate,
// stretched or shrunk by at most 0.5 % in proportion to how far the queue is
// from its target, so the frames run on the device's clock without jumps in
// either. The backend reports the queue (audio_pace.h) and sleeps.
#include "platform/audio.h"
#include "platform/audio_pace.h"
#include <algorithm>
#include <chrono>
#include <cstdint>

namespace {
constexpr double kMaxAdjust = 0.005;   // the most the frame period is stretched or shrunk

using pace_clock = std::chrono::steady_clock;
pace_clock::time_point next_due{};   // when the next frame is due; the epoch: start afresh
}  // namespace

void stream_pace_restart() { next_due = {}; }

bool stream_pace() {
    const stream_queue_report r = stream_backend_report();
    if (!r.playing || r.rate <= 0) return false;
    const double adjust =
        std::clamp((r.queued - static_cast<double>(r.target)) / std::max(1, r.last_write) * kMaxAdjust, -kMaxAdjust,
                   kMaxAdjust);
    const auto period = std::chrono::duration_cast<pace_clock::duration>(
        std::chrono::duration<double>(r.last_write / static_cast<double>(r.rate) * (1 + adjust)));
    pace_clock::time_point now = pace_clock::now();
    // Far off the schedule (a pause, a slow frame, the first frame): start afresh.
    if (next_due == pace_clock::time_point{} || now > next_due + 4 * period || next_due > now + 4 * period)
        next_due = now;
    while (now < next_due) {
        const auto left_ms = std::chrono::duration_cast<std::chrono::milliseconds>(next_due - now).count();
        stream_backend_sleep(left_ms > 1 ? static_cast<unsigned>(left_ms - 1) : 0);
        now = pace_clock::now();
    }
    next_due += period;
    return true;
}
