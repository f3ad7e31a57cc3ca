// The console's region: read from the cartridge header's country field
// (0x1F0) unless the player chose one, and turned into the console model
// (the version register and 50 or 60 Hz).
#pragma once
#include <cstdint>
#include "machine/machine.h"

// REGION_US, REGION_EU or REGION_JP for the header of image (size bytes).
// Where several regions are allowed the order is US, then JP, then EU; an
// image without a readable field is REGION_US.
int region_from_header(const uint8_t* image, uint32_t size);
// The console model of a region (REGION_AUTO counts as US).
console_model region_model(int region);
// "US", "EU" or "JP".
const char* region_name(int region);
