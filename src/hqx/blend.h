#pragma once

// The magnifiers' arithmetic: truncated means of 32-bit colours, each byte on its own, two pixels at a time.

#include <array>
#include <cstdint>
#include <cstring>

#include "hqx/rules.h"

namespace hqx {

// The bytes of two colours, in 16 bits each.
using Lanes = int16_t __attribute__((vector_size(16)));
using LaneBytes = uint8_t __attribute__((vector_size(8)));

using PixelPair = std::array<uint32_t, 2>;

constexpr int BLEND_BITS = 4;  // weights are in sixteenths

inline Lanes lanes_of(uint32_t colour) {
    const PixelPair pair{colour, colour};
    LaneBytes bytes;
    std::memcpy(&bytes, pair.data(), sizeof bytes);
    return __builtin_convertvector(bytes, Lanes);
}

// The rules of two pixels side by side. The centre has what weight the three neighbours leave.
struct BlendWeights {
    Lanes w2, w4, w1;
};

constexpr BlendWeights weights_of(Rule left, Rule right) {
    const auto lanes = [&](uint8_t Rule::*weight) {
        const auto sixteenths = [&](Rule rule) {
            return static_cast<int16_t>((rule.*weight << BLEND_BITS)
                                        / (rule.w5 + rule.w2 + rule.w4 + rule.w1));
        };
        const int16_t l = sixteenths(left);
        const int16_t r = sixteenths(right);
        return Lanes{l, l, l, l, r, r, r, r};
    };
    return {lanes(&Rule::w2), lanes(&Rule::w4), lanes(&Rule::w1)};
}

// Moves `centre` by `pull`, a sum of weights times the neighbours' differences from the centre, and writes
// the first `Count` of the two pixels.
template <int Count>
void hqx_blend(Lanes centre, Lanes pull, uint32_t* pixels) {
    const LaneBytes bytes = __builtin_convertvector(centre + (pull >> BLEND_BITS), LaneBytes);
    std::memcpy(pixels, &bytes, Count * sizeof(uint32_t));
}

}  // namespace hqx
