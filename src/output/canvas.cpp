/*
 * Packs 0xRRGGBB colours for a surface and writes them to its rows. The layout picked from the
 * pixel format steers the packing, done in place. Colours must be packed before they are stored,
 * because storing only drops each word's high bytes.
 */
#include "output/canvas.h"

#include <cstring>

namespace {

// A pixel is the low bytes of its word, which come first in memory.
template <size_t PixelSize>
void store_narrowed(uint8_t* row, std::span<const uint32_t> pixels) {
    for (size_t x = 0; x < pixels.size(); x++) std::memcpy(row + x * PixelSize, &pixels[x], PixelSize);
}

}  // namespace

PixelLayout canvas_layout(const SDL_Surface& target) {
    constexpr uint32_t GREEN_555 = 0x03E0;
    const SDL_PixelFormat& format = *target.format;
    if (format.BytesPerPixel > 2) return PIXELS_888;
    // A surface may report 16 bits yet have five-bit green, so the mask is checked too.
    return format.BitsPerPixel == 15 || format.Gmask == GREEN_555 ? PIXELS_555 : PIXELS_565;
}

void canvas_pack(PixelLayout layout, std::span<uint32_t> colours) {
    if (layout == PIXELS_555) {
        // Keeps each channel's top five bits: 0xFF8040 becomes 0x7C00 | 0x0200 | 0x0008 = 0x7E08.
        for (uint32_t& rgb : colours) rgb = (rgb >> 9 & 0x7C00) | (rgb >> 6 & 0x03E0) | (rgb >> 3 & 0x001F);
    } else if (layout == PIXELS_565) {
        for (uint32_t& rgb : colours) rgb = (rgb >> 8 & 0xF800) | (rgb >> 5 & 0x07E0) | (rgb >> 3 & 0x001F);
    }
}

void canvas_store(SDL_Surface& target, int y, std::span<const uint32_t> pixels) {
    // The pitch is in bytes and may include padding after the pixels.
    uint8_t* row = static_cast<uint8_t*>(target.pixels) + y * target.pitch;
    switch (target.format->BytesPerPixel) {
        case 2: store_narrowed<2>(row, pixels); break;
        case 3: store_narrowed<3>(row, pixels); break;
        case 4: std::memcpy(row, pixels.data(), pixels.size_bytes()); break;
        default: break;
    }
}
