#pragma once

// The layout of a state file: a header, the console, the cartridge, and the screen as a preview.

#include <cstdint>
#include <cstdio>

#include "core/apu.h"
#include "state/state_io.h"

// Returns 1 when the file cannot be written, is cut short or holds an impossible value. After a failed
// load the machine is in pieces and must be restored. To measure, `file` is null.
[[nodiscard]] int state_serialize(StateIoMode mode, FILE* file);

// Where the picture starts in the running cartridge's files of `version`, which are smaller before the
// latest. Leaves state_slots as it was.
[[nodiscard]] uint32_t state_preview_offset(uint32_t version);

// A pulse channel with its limits, for the APU and the MMC5.
[[nodiscard]] int state_io_pulse(StateIoMode mode, FILE* file, ApuPulse& pulse);
