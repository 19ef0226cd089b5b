#pragma once

// The NTSC filter is linear, so all that a screen pixel adds to the picture can be worked out beforehand.
// Three screen pixels span two cycles of the colour subcarrier and become seven output pixels: a chunk.

#include <array>
#include <span>

#include "output/tv_signal.h"
#include "output/video.h"

constexpr int CHUNK_INPUTS = 3;
constexpr int CHUNK_OUTPUTS = 7;
constexpr int BURST_PHASES = 3;  // the subcarrier slips by a third of a cycle on each line

// The outputs of a chunk, and one spare so that they fill whole vector registers.
using NtscChunk = std::array<PackedColour, CHUNK_OUTPUTS + 1>;

// What a screen pixel adds to the outputs of its own chunk and of the next two.
using NtscKernel = std::array<NtscChunk, 3>;

// For one burst phase: a screen value's kernel at each place in a chunk.
using NtscKernels = std::array<std::array<NtscKernel, CHUNK_INPUTS>, PALETTE_SIZE>;

// Fills `table`, one entry for each burst phase.
void ntsc_build_tables(NtscFormat format, const SignalPalette& palette, std::span<NtscKernels> table);
