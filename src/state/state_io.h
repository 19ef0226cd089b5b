#pragma once

// How fields get into and out of a state file. A layout is written once, as a list of fields with their
// limits beside it, and serves to save, to load and to measure:
//
//     return state_io(mode, file, regs.bank, regs.latch) || state_require(regs.latch <= 1);

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "state files hold fields as they lie in memory");

enum StateIoMode : uint8_t { STATE_IO_SAVE, STATE_IO_LOAD, STATE_IO_MEASURE };

// The version that state files are written in. Version 2 added fields at the end of some boards' blocks
// that version 1 left out; version 1 files still load.
constexpr uint32_t STATE_VERSION = 2;

// A file of any other version has a layout that this program cannot know.
[[nodiscard]] constexpr bool state_version_is_known(uint32_t version) {
    return version >= 1 && version <= STATE_VERSION;
}

// Writes, reads or counts `length` bytes. Returns 1 when the file takes or gives fewer.
[[nodiscard]] int state_io_block(StateIoMode mode, void* data, size_t length, FILE* file);

// A number, or an array of numbers. Records have padding and go field by field; and no bool, because a
// file may hold any byte.
template <typename T>
constexpr bool is_state_field = (std::is_arithmetic_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool>;
template <typename T, size_t N>
constexpr bool is_state_field<std::array<T, N>> = is_state_field<T>;

// Passes the fields in order, each in its own width. Returns 1 at the first that fails.
template <typename... Fields>
[[nodiscard]] int state_io(StateIoMode mode, FILE* file, Fields&... fields) {
    static_assert((is_state_field<Fields> && ...));
    return (state_io_block(mode, &fields, sizeof fields, file) || ...);
}

// Refuses the file as corrupted unless `valid`. It must hold for every state that the program can reach.
[[nodiscard]] constexpr int state_require(bool valid) { return valid ? 0 : 1; }

template <typename Values>
[[nodiscard]] constexpr bool all_at_most(const Values& values, unsigned limit) {
    return std::all_of(values.begin(), values.end(), [limit](unsigned value) { return value <= limit; });
}

// Whether `value` has no bits outside `mask`: only_bits(flag, 0x80) allows 0 and 0x80.
[[nodiscard]] constexpr bool only_bits(unsigned value, unsigned mask) { return (value & ~mask) == 0; }
