#pragma once

#include <cstddef>
#include <span>
#include <type_traits>

constexpr size_t KB = 1024;

// The memory image of a plain record.
template <typename Record>
requires std::is_trivially_copyable_v<Record> std::span<std::byte> bytes_of(Record& record) {
    return std::as_writable_bytes(std::span(&record, 1));
}
