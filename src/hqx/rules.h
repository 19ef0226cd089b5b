#pragma once

// The rules of the three magnifiers, for the top-left corner of a block. The rest follows by symmetry.
//
//     w1 w2 w3     A pixel w5 becomes a block. Its pattern has a bit for each neighbour that differs
//     w4 w5 w6     visibly from it, from w1 in bit 0 to w9 in bit 7. The pattern gives the corner one of
//     w7 w8 w9     sixteen forms, and some forms then ask whether a pair of neighbours differ from each
//     other.

#include <array>
#include <cstdint>
#include <string_view>

namespace hqx {

enum Label : uint8_t { W1, W2, W3, W4, W5, W6, W7, W8, W9 };

// By the pattern's high and low four bits.
constexpr std::array<std::string_view, 16> hq4x_form_grid{
    "0012001234563478",  // 0x
    "00190019346634A6",  // 1x
    "0012001234BC34DE",  // 2x
    "0019001934D634AE",  // 3x
    "001200123F663FD6",  // 4x
    "0012001234D634D6",  // 5x
    "001200123FA63FAE",  // 6x
    "0012001934D63FAE",  // 7x
    "0012001234563478",  // 8x
    "0012001234D634D6",  // 9x
    "0012001234BC34DE",  // Ax
    "0012001234DC34AE",  // Bx
    "0012001234D634D8",  // Cx
    "0012001234D634A6",  // Dx
    "0012001234D634AE",  // Ex
    "0012001234A634AE",  // Fx
};

constexpr int FORM_COUNT = 16;

constexpr int form_of(unsigned pattern) {
    const char digit = hq4x_form_grid[pattern >> 4][pattern & 15];
    return digit <= '9' ? digit - '0' : digit - 'A' + 10;
}

// The forms, by where the neighbours that differ lie:
//   0              neither w2 nor w4: no edge at this corner
//   1, 2           w2: an edge along the top
//   3, 4           w4: an edge down the left
//   5, 6, A, D, E  both: the corner may be cut off by a diagonal edge, or rounded
//   7, 8           both, and the diagonal is shallow; B and C: it is steep
//   9              as 2, but the top-right corner's shallow diagonal may reach in
//   F              as 4, but the bottom-left corner's steep diagonal may reach in
// A form's pair is the two neighbours at its own corner, except for the last two.
constexpr Label corner_of_pair(int form) {
    if (form == 0x9) return W3;
    return form == 0xF ? W7 : W1;
}

// An output pixel: the weights of four colours in a mean. They sum to a power of two, at most 16.
struct Rule {
    uint8_t w5, w2, w4, w1;
};

constexpr Rule COPY{1, 0, 0, 0};

// What a form draws when its pair is alike, and when it differs if that is something else.
template <typename Pixels>
struct Form {
    Pixels alike;
    Pixels differing = alike;
};

// In these tables a rule reads {w5, w2, w4, w1}.
// clang-format off
constexpr std::array<Form<Rule>, FORM_COUNT> hq2x_corner_forms{{
    /* 0 */ {{2, 1, 1, 0}},
    /* 1 */ {{2, 0, 1, 1}},
    /* 2 */ {{3, 0, 1, 0}},
    /* 3 */ {{2, 1, 0, 1}},
    /* 4 */ {{3, 1, 0, 0}},
    /* 5 */ {{2, 1, 1, 0}, {3, 0, 0, 1}},
    /* 6 */ {{2, 1, 1, 0}, COPY},
    /* 7 */ {{2, 3, 3, 0}, {3, 0, 0, 1}},
    /* 8 */ {{2, 3, 3, 0}, COPY},
    /* 9 */ {{5, 2, 1, 0}, {3, 0, 1, 0}},
    /* A */ {{3, 0, 0, 1}},
    /* B */ {{2, 3, 3, 0}, {3, 0, 0, 1}},
    /* C */ {{2, 3, 3, 0}, COPY},
    /* D */ {{6, 1, 1, 0}, {3, 0, 0, 1}},
    /* E */ {{14, 1, 1, 0}, COPY},
    /* F */ {{5, 1, 2, 0}, {3, 1, 0, 0}},
}};

constexpr std::array<Form<Rule>, FORM_COUNT> hq3x_corner_forms{{
    /* 0 */ {{2, 1, 1, 0}},
    /* 1 */ {{3, 0, 0, 1}},
    /* 2 */ {{3, 0, 1, 0}},
    /* 3 */ {{3, 0, 0, 1}},
    /* 4 */ {{3, 1, 0, 0}},
    /* 5 */ {{2, 7, 7, 0}, {3, 0, 0, 1}},
    /* 6 */ {{2, 7, 7, 0}, COPY},
    /* 7 */ {{0, 1, 1, 0}, {3, 0, 0, 1}},
    /* 8 */ {{0, 1, 1, 0}, COPY},
    /* 9 */ {{2, 1, 1, 0}, {3, 0, 1, 0}},
    /* A */ {{3, 0, 0, 1}},
    /* B */ {{0, 1, 1, 0}, {3, 0, 0, 1}},
    /* C */ {{0, 1, 1, 0}, COPY},
    /* D */ {{2, 1, 1, 0}, {3, 0, 0, 1}},
    /* E */ {{2, 1, 1, 0}, COPY},
    /* F */ {{2, 1, 1, 0}, {3, 1, 0, 0}},
}};

// The corner pixel, the one to its right, and the two below those.
using Quadrant = std::array<Rule, 4>;

constexpr std::array<Form<Quadrant>, FORM_COUNT> hq4x_corner_forms{{
    /* 0 */ {{{{2, 1, 1, 0}, {5, 2, 1, 0}, {5, 1, 2, 0}, {6, 1, 1, 0}}}},
    /* 1 */ {{{{5, 0, 0, 3}, {3, 0, 0, 1}, {5, 0, 2, 1}, {7, 0, 0, 1}}}},
    /* 2 */ {{{{5, 0, 3, 0}, {7, 0, 1, 0}, {5, 0, 3, 0}, {7, 0, 1, 0}}}},
    /* 3 */ {{{{5, 0, 0, 3}, {5, 2, 0, 1}, {3, 0, 0, 1}, {7, 0, 0, 1}}}},
    /* 4 */ {{{{5, 3, 0, 0}, {5, 3, 0, 0}, {7, 1, 0, 0}, {7, 1, 0, 0}}}},
    /* 5 */ {{{{0, 1, 1, 0}, {1, 1, 0, 0}, {1, 0, 1, 0}, COPY}},
             {{{5, 0, 0, 3}, {3, 0, 0, 1}, {3, 0, 0, 1}, {7, 0, 0, 1}}}},
    /* 6 */ {{{{0, 1, 1, 0}, {1, 1, 0, 0}, {1, 0, 1, 0}, COPY}},
             {{COPY, COPY, COPY, COPY}}},
    /* 7 */ {{{{0, 1, 1, 0}, {0, 5, 3, 0}, {1, 1, 2, 0}, {6, 1, 1, 0}}},
             {{{5, 0, 0, 3}, {3, 0, 0, 1}, {3, 0, 0, 1}, {7, 0, 0, 1}}}},
    /* 8 */ {{{{0, 1, 1, 0}, {0, 5, 3, 0}, {1, 1, 2, 0}, {6, 1, 1, 0}}},
             {{COPY, COPY, COPY, COPY}}},
    /* 9 */ {{{{3, 1, 0, 0}, {1, 3, 0, 0}, {5, 0, 3, 0}, {7, 0, 1, 0}}},
             {{{5, 0, 3, 0}, {7, 0, 1, 0}, {5, 0, 3, 0}, {7, 0, 1, 0}}}},
    /* A */ {{{{5, 0, 0, 3}, {3, 0, 0, 1}, {3, 0, 0, 1}, {7, 0, 0, 1}}}},
    /* B */ {{{{0, 1, 1, 0}, {1, 2, 1, 0}, {0, 3, 5, 0}, {6, 1, 1, 0}}},
             {{{5, 0, 0, 3}, {3, 0, 0, 1}, {3, 0, 0, 1}, {7, 0, 0, 1}}}},
    /* C */ {{{{0, 1, 1, 0}, {1, 2, 1, 0}, {0, 3, 5, 0}, {6, 1, 1, 0}}},
             {{COPY, COPY, COPY, COPY}}},
    /* D */ {{{{2, 1, 1, 0}, {3, 1, 0, 0}, {3, 0, 1, 0}, COPY}},
             {{{5, 0, 0, 3}, {3, 0, 0, 1}, {3, 0, 0, 1}, {7, 0, 0, 1}}}},
    /* E */ {{{{2, 1, 1, 0}, COPY, COPY, COPY}},
             {{COPY, COPY, COPY, COPY}}},
    /* F */ {{{{3, 0, 1, 0}, {5, 3, 0, 0}, {1, 0, 3, 0}, {7, 1, 0, 0}}},
             {{{5, 3, 0, 0}, {5, 3, 0, 0}, {7, 1, 0, 0}, {7, 1, 0, 0}}}},
}};
// clang-format on

// The top middle pixel of hq3x is drawn towards w2 when w2 is alike, and when a diagonal edge cuts the
// top-left corner and runs on into it. This is w2's weight in sixteenths in the second case, or 0 when the
// top-left corner has no say. Only one of the two top corners ever has.
constexpr int hq3x_middle_weight(unsigned pattern, int top_right_form) {
    switch (form_of(pattern)) {
        case 0x7:
        case 0x8: return 12;
        case 0xB:
        case 0xC: return 4;
        case 0x5:
        case 0x6: return top_right_form == 0x6 || top_right_form == 0xE ? 0 : 2;
        case 0xE:
            return pattern == 0x7F ? 2 : 0;  // of the patterns with one corner alike, the one with this form
        default: return 0;
    }
}
constexpr int HQ3X_MIDDLE_ALIKE_WEIGHT = 4;

}  // namespace hqx
