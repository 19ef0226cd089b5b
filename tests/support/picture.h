#pragma once

// A screen of the test's own, and what a filter makes of it.

#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "output/filters.h"

using Pixels = std::vector<uint32_t>;

// A surface whose memory ends with its last pixel, so that the sanitizer sees any write beyond it.
class Picture {
public:
    static constexpr uint8_t UNTOUCHED = 0xA5;

    // `gap` is the number of bytes between one row and the next.
    Picture(int width, int height, int depth = 32, int gap = 0);

    [[nodiscard]] SDL_Surface* surface() const { return surface_.get(); }
    [[nodiscard]] const std::vector<uint8_t>& memory() const { return memory_; }
    [[nodiscard]] uint32_t at(int x, int y) const;

    // Row by row.
    [[nodiscard]] Pixels region(int x, int y, int width, int height) const;
    [[nodiscard]] Pixels block(int column, int row, int scale) const {
        return region(column * scale, row * scale, scale, scale);
    }

private:
    std::vector<uint8_t> memory_;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface_;
};

// Takes over the palettes and the overscan, and gives them back. Starts with the NTSC palette and no
// overscan.
class FilterBench {
public:
    FilterBench();
    ~FilterBench();
    FilterBench(const FilterBench&) = delete;
    FilterBench& operator=(const FilterBench&) = delete;

    static void use_palette(PaletteKind kind, NtscFormat format = NTSC_COMPOSITE, int depth = 32);

    // Rows of digits go to (x, y); a digit is a screen value.
    void paint(int x, int y, const std::vector<const char*>& digits);

    // Draws into a new picture of the right size, or into the one given.
    [[nodiscard]] Picture draw(FilterFunction filter, int scale, int depth = 32, int gap = 0) const;
    void draw(FilterFunction filter, int scale, const Picture& picture) const;

    Screen screen{};
    ScreenRows rows{};
    int height = 0;  // when set, only so many rows are visible, which makes a test quicker

private:
    [[nodiscard]] int visible_height() const;

    OverscanBorders saved_overscan_ = overscan;
    MappedPalette saved_mapped_ = palette_mapped;
    RgbPalette saved_rgb_ = palette_rgb;
};
