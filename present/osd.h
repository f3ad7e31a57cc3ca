// On-screen messages: one short message ("State 3 saved") drawn over the
// presented picture for two seconds, wrapped onto as many as four lines where
// it is longer than the picture is wide. Start-up warnings wait in a queue and
// show one after another, each for longer. It is drawn into the display's back
// surface only, never into the emulated picture, so screenshots of the
// emulated picture never show it.
#pragma once
#include <cstdint>

inline constexpr uint32_t kOsdShowMillis = 2000;
inline constexpr uint32_t kOsdQueuedMillis = 4000;
inline constexpr int kOsdQueueLength = 8;

// Shows text (cut to what fits) from now on, replacing any message.
void osd_show(const char* text);
// Shows text for kOsdQueuedMillis after the messages queued before it (the
// first from the next time a message is asked for); a message shown with
// osd_show meanwhile goes first. Beyond kOsdQueueLength waiting, the newest
// is dropped.
void osd_queue(const char* text);
// Empties the queue (a new run's start).
void osd_clear_queue();
// Takes the message down before its time.
void osd_hide();
// The message showing at now (milliseconds of the platform clock), or null.
const char* osd_current(uint32_t now);
// Draws the message showing at now into a locked surface of width x height
// pixels of the given depth (15, 16, 24 or 32 bits): white on a dark outline,
// at the bottom left.
void osd_draw(uint8_t* pixels, int pitch, int width, int height, int bits, uint32_t now);
// One line of text with its outline, its top left corner at (left, top)
// (for lists drawn over the picture).
void osd_draw_text(uint8_t* pixels, int pitch, int width, int height, int bits, int left, int top, const char* text);
