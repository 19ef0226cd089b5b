/*
 * Hashes a byte span in one call, holding only the five-word state and a tail buffer. Whole
 * 64-byte blocks go straight from the caller's memory through digest_block; what is left is padded
 * in the tail and goes the same way. The final state is then written out, high byte first, as
 * bytes and as hex text.
 */
#include "cartridge/sha1.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace {

constexpr size_t BLOCK_SIZE = 64;

using Sha1State = std::array<uint32_t, 5>;

void digest_block(Sha1State& state, const uint8_t* block) {
    std::array<uint32_t, 80> words;
    for (size_t i = 0; i < 16; ++i, block += 4) {
        words[i] = uint32_t{block[0]} << 24 | block[1] << 16 | block[2] << 8 | block[3];
    }
    for (size_t i = 16; i < words.size(); ++i) {
        words[i] = std::rotl(words[i - 3] ^ words[i - 8] ^ words[i - 14] ^ words[i - 16], 1);
    }

    auto [a, b, c, d, e] = state;
    for (size_t i = 0; i < words.size(); ++i) {
        const uint32_t mixed = i < 20   ? ((b & c) | (~b & d)) + 0x5A827999
                               : i < 40 ? (b ^ c ^ d) + 0x6ED9EBA1
                               : i < 60 ? ((b & c) | (b & d) | (c & d)) + 0x8F1BBCDC
                                        : (b ^ c ^ d) + 0xCA62C1D6;
        const uint32_t next = std::rotl(a, 5) + mixed + e + words[i];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = next;
    }
    state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d, state[4] + e};
}

}  // namespace

void sha1_buffer_hex(std::span<const uint8_t> data, Sha1Digest& digest, Sha1Hex& hex) {
    const uint64_t length_in_bits = uint64_t{data.size()} * 8;
    Sha1State state{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    for (; data.size() >= BLOCK_SIZE; data = data.subspan(BLOCK_SIZE)) digest_block(state, data.data());

    // The rest is followed by a one bit, zeros and the length, which may take a second block.
    std::array<uint8_t, 2 * BLOCK_SIZE> tail{};
    *std::copy(data.begin(), data.end(), tail.begin()) = 0x80;
    // The marker byte and the eight length bytes need 9 bytes after the data: 55 left over fill
    // one block exactly, while 56 need a second.
    const size_t tail_size = data.size() + 9 <= BLOCK_SIZE ? BLOCK_SIZE : 2 * BLOCK_SIZE;
    for (size_t i = 0; i < 8; ++i) tail[tail_size - 1 - i] = length_in_bits >> (8 * i);
    for (size_t at = 0; at < tail_size; at += BLOCK_SIZE) digest_block(state, &tail[at]);

    for (size_t i = 0; i < digest.size(); ++i) {
        digest[i] = state[i / 4] >> (24 - 8 * (i % 4));
        // Each call writes two digits and a zero, which the next call overwrites; the last zero
        // lands in hex[40], the final element.
        std::snprintf(&hex[2 * i], 3, "%02x", digest[i]);
    }
}
