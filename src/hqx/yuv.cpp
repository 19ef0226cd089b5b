#include "hqx/hqx.h"

void hqx_build_yuv_table() {
    for (int value = 0; value < PALETTE_SIZE; value++) {
        const Rgb c = palette_rgb[value];
        // Truncated before the offset goes on, so that a grey's tiny remainder of either sign counts as none.
        const int u = static_cast<int>(c.b * 0.5 + c.r * -0.169 - c.g * 0.331);
        const int v = static_cast<int>(c.r * 0.5 - c.g * 0.419 - c.b * 0.081);
        hqx_yuv_table[value] = palette_luma(c) << 16 | (u + 128) << 8 | (v + 128);
    }
}
