#pragma once

#include <array>
#include <cstdint>
#include <span>

using Sha1Digest = std::array<uint8_t, 20>;
using Sha1Hex = std::array<char, 41>;  // forty lower-case digits and a zero

// The FIPS 180-1 digest of `data`, as bytes and as text.
void sha1_buffer_hex(std::span<const uint8_t> data, Sha1Digest& digest, Sha1Hex& hex);
