#pragma once

// What the fuzz targets share: boards drawn from the input, bus accesses drawn from it, and the checks
// that must hold whatever a file holds.

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

#include "support/console.h"

// The mapper numbers that have a board.
[[nodiscard]] const std::vector<int>& fuzz_mappers();

// A cartridge on any board, with any variant and quirk that the game database can give.
[[nodiscard]] TestCartridge fuzz_cartridge(FuzzedDataProvider& input);
[[nodiscard]] BoardVariant fuzz_variant(FuzzedDataProvider& input);

// Up to `count` reads, writes and idle runs, leaning towards the places where boards decode registers.
void fuzz_bus_accesses(FuzzedDataProvider& input, int count);

// Draws the screen through a filter drawn from the input.
void fuzz_draw(FuzzedDataProvider& input);

// Aborts, saying why, when a CPU or PPU window has left its memory.
void fuzz_check_windows();
