#pragma once

// Tables of bus writes and the windows that must result.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "support/console.h"

// What is left out is not checked.
struct BoardCase {
    std::string what;
    TestCartridge cartridge;
    BusWrites writes;
    std::optional<std::array<int, 4>> prg = {};
    std::optional<std::array<int, 8>> chr = {};
    std::optional<std::array<int, 4>> nametables = {};
    BusWrites reads = {};  // addresses, and the values that they must answer
};

// Boots each case's cartridge, makes its writes and compares.
void expect_board_cases(const std::vector<BoardCase>& cases);

// Shorthands for the expected windows.
using Prg = std::array<int, 4>;
using Chr = std::array<int, 8>;

constexpr Prg prg_16k(int low, int high) { return {2 * low, 2 * low + 1, 2 * high, 2 * high + 1}; }
constexpr Prg prg_32k(int bank) { return prg_16k(2 * bank, 2 * bank + 1); }
constexpr Chr chr_2k(int a, int b, int c, int d) {
    return {2 * a, 2 * a + 1, 2 * b, 2 * b + 1, 2 * c, 2 * c + 1, 2 * d, 2 * d + 1};
}
constexpr Chr chr_4k(int low, int high) { return chr_2k(2 * low, 2 * low + 1, 2 * high, 2 * high + 1); }
constexpr Chr chr_8k(int bank) { return chr_4k(2 * bank, 2 * bank + 1); }

// Joins lists of writes.
BusWrites operator+(BusWrites first, const BusWrites& second);

// Expects the running machine's state to be refused once a byte of the board's block is changed.
void expect_board_byte_refused(size_t offset, uint8_t value);
