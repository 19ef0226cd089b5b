#pragma once

// Small cartridges the scenarios make for themselves.

#include <cstdint>
#include <string_view>
#include <vector>

#include "desktop/desktop.h"

// What the battery cartridge leaves at the start of its PRG RAM, and so of its battery file.
constexpr std::string_view BATTERY_SIGNATURE = "Lantern log 42";

// Mapper 0 with 8 KB of battery-backed PRG RAM. Once the PPU has warmed up the program fills the screen
// with the backdrop colour `colour`, or with `remembered` when the RAM already starts with
// BATTERY_SIGNATURE (from the battery file), writes BATTERY_SIGNATURE to $6000 and waits.
[[nodiscard]] std::vector<uint8_t> backdrop_cartridge(uint8_t colour, uint8_t remembered);

// The backdrop cartridge as the scenarios make it: red at first, blue once it remembers.
[[nodiscard]] std::vector<uint8_t> red_then_blue_cartridge();
// Whether nearly the whole picture is its red, or its blue.
[[nodiscard]] bool all_red(const Picture& picture);
[[nodiscard]] bool all_blue(const Picture& picture);

// A file named like a cartridge that is none: a few lines of text.
[[nodiscard]] std::vector<uint8_t> broken_cartridge();

// The demo cartridge of this build.
[[nodiscard]] fs::path demo_cartridge();
