// Frames run past the real one and taken back: run-ahead shows the machine
// some frames further on with the input held now, and rewind shows the frame
// that follows the record it stepped back to. The machine is then put back
// exactly as it was, battery RAM and its write count included, so the real
// timeline never sees these frames.
#pragma once
#include "machine/machine.h"

// Runs count frames (1 or more) and puts the machine back; returns the last
// frame, whose picture stays in the frame buffer and whose sound is not the
// real timeline's.
machine_frame run_ahead(int count);
