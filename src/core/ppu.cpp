// The PPU's way through a frame: the background pipeline, the pixels, and the timing of lines.
//
//   dots   0-255  a pixel each, a tile fetched every eight, and the search for the next line's sprites
//   dots 256-319  the patterns of those sprites
//   dots 320-340  the first two tiles of the next line

#include "core/ppu.h"

#include <cstring>

#include "core/cpu.h"
#include "core/host.h"
#include "core/machine.h"
#include "core/ppu_memory.h"
#include "core/ppu_pipeline.h"

PpuTileLatch ppu_tile_latch;
PpuShifters ppu_shifters;
Screen ppu_screen;
int16_t ppu_catch_up_clock;

constinit const ScreenRows ppu_screen_rows = [] {
    ScreenRows rows{};
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = &ppu_screen[y * SCREEN_WIDTH];
    return rows;
}();

namespace {

constexpr unsigned DOT_LAST_TILE_FETCHED = 253;
constexpr unsigned SHORT_LINE = DOTS_PER_LINE - 1;

LinePixels line_pixels;

bool on_prerender_line() { return ppu.line == machine_timing.vblank_lines; }

// --- Boards that watch the dots go by --------------------------------------------------------------------

bool board_watches_dots() {
    const auto& hooks = mapper_hooks;
    return hooks.ppu_dot || hooks.ppu_visible_dot || hooks.ppu_sprite_dot || hooks.ppu_prefetch_dot;
}

// The first of dots 3, 11, 19 and so on from `dot` on.
constexpr unsigned next_fetch_dot(unsigned dot) { return ((dot + 4) & ~7U) + 3; }

constexpr unsigned next_watched_dot(unsigned dot) {
    return dot == DOT_SPRITE_FETCH || dot == DOT_PREFETCH ? dot : next_fetch_dot(dot);
}

void show_dot_to_board(unsigned dot, void (*stretch_hook)(uint16_t)) {
    ppu.dot = dot;
    if (mapper_hooks.ppu_dot) mapper_hooks.ppu_dot();
    if (stretch_hook) stretch_hook(dot);
}

// Has `run` do the dots of the span, and calls the board's hooks before each dot that it watches.
template <typename Run>
void run_watched(DotSpan span, void (*stretch_hook)(uint16_t), Run run) {
    if (mapper_hooks.ppu_dot || stretch_hook) {
        for (unsigned dot = next_watched_dot(span.first); dot < span.end; dot = next_watched_dot(dot + 1)) {
            if (dot > span.first) run(DotSpan{span.first, dot});
            show_dot_to_board(dot, stretch_hook);
            span.first = dot;
        }
    }
    run(span);
}

// --- The background --------------------------------------------------------------------------------------

void fetch_attribute(const MapperHooks& hooks) {
    const unsigned v = ppu_address.v;
    const uint8_t byte =
        ppu_read_nametable(0x23C0 | (v & V_NAMETABLE) | ((v >> 4) & 0x38) | ((v >> 2) & 7), hooks);
    const unsigned palette = (byte >> ((v & 2) | ((v >> 4) & 4))) & 3;  // one of four squares of 2x2 tiles
    ppu_tile_latch.attribute = (palette << 8) | (ppu_tile_latch.attribute >> 8);
}

void fetch_low_plane(const MapperHooks& hooks) {
    ppu.background_pattern_address = ppu_background_pattern_address(hooks);
    const uint8_t byte = ppu_read_pattern(ppu.background_pattern_address, hooks);
    ppu_tile_latch.plane0 = (ppu_bit_reverse[byte] << 8) | (ppu_tile_latch.plane0 >> 8);
}

void fetch_high_plane(const MapperHooks& hooks) {
    const uint8_t byte = ppu_read_pattern(ppu.background_pattern_address | 8, hooks);
    ppu_tile_latch.plane1 = (ppu_bit_reverse[byte] << 8) | (ppu_tile_latch.plane1 >> 8);
    ppu_next_tile();
    if (hooks.pattern_fetch) hooks.pattern_fetch(ppu.background_pattern_address);
}

void load_shifters() {
    ppu_shifters.attribute = ppu_tile_latch.attribute;
    ppu_shifters.plane0 = ppu_tile_latch.plane0 >> ppu.fine_x;
    ppu_shifters.plane1 = (ppu_tile_latch.plane1 >> ppu.fine_x) << 1;
}

// The eight bits of a byte, each in a byte of its own: one plane of eight pixels.
constexpr auto bits_to_pixels = [] {
    std::array<uint64_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        for (unsigned bit = 0; bit < 8; ++bit) table[byte] |= uint64_t{(byte >> bit) & 1} << (8 * bit);
    }
    return table;
}();

// Shifts out the pixels of some phases of one fetch. With a fine scroll they come from two tiles, each with
// its own palette.
void shift_out_pixels(unsigned tile, DotSpan phases) {
    uint64_t pixels = 0;
    if (ppu_mask.show_background && (tile != 0 || ppu_mask.background_left8)) {
        const unsigned low = ppu_shifters.plane0 & 0xFF;
        const unsigned high = (ppu_shifters.plane1 >> 1) & 0xFF;
        const unsigned opaque = low | high;
        const unsigned of_older_tile = opaque & (0xFF >> (ppu.fine_x + phases.first));
        const uint64_t palettes = bits_to_pixels[of_older_tile] * (ppu_shifters.attribute & 3)
                                  + bits_to_pixels[opaque ^ of_older_tile] * (ppu_shifters.attribute >> 8);
        pixels = bits_to_pixels[low] + 2 * bits_to_pixels[high] + 4 * palettes;
        ppu_shifters.plane0 >>= phases.length();
        ppu_shifters.plane1 >>= phases.length();
    }
    std::memcpy(&line_pixels[tile + phases.first], &pixels, sizeof pixels);
}

// Some of the eight dots that start at dot `tile`.
void run_tile(unsigned tile, DotSpan phases, const MapperHooks& hooks) {
    if (phases.covers(0)) load_shifters();
    shift_out_pixels(tile, phases);
    if (phases.covers(1)) fetch_attribute(hooks);
    if (phases.covers(3)) {
        if (hooks.ppu_dot || hooks.ppu_visible_dot) show_dot_to_board(tile + 3, hooks.ppu_visible_dot);
        fetch_low_plane(hooks);
    }
    if (phases.covers(5)) fetch_high_plane(hooks);
}

bool board_joins_in_fetches() {
    const auto& hooks = mapper_hooks;
    return hooks.ppu_dot || hooks.ppu_visible_dot || hooks.nametable_read || hooks.chr_read
           || hooks.pattern_fetch;
}

// Nearly all tiles are whole, and with everything inlined their tests of the phase fall away. For most
// boards, so do the tests of the hooks.
[[gnu::flatten, gnu::noinline]] void run_whole_tiles(DotSpan span) {
    static constexpr MapperHooks no_hooks{};
    if (board_joins_in_fetches()) {
        for (unsigned tile = span.first; tile < span.end; tile += 8) run_tile(tile, {0, 8}, mapper_hooks);
    } else {
        for (unsigned tile = span.first; tile < span.end; tile += 8) run_tile(tile, {0, 8}, no_hooks);
    }
}

void run_part_of_tile(DotSpan dots) {
    const unsigned tile = dots.first & ~7U;
    if (!dots.empty()) run_tile(tile, {dots.first - tile, dots.end - tile}, mapper_hooks);
}

void run_background(DotSpan span) {
    const unsigned whole_first = (span.first + 7) & ~7U;
    const unsigned whole_end = std::max(span.end & ~7U, whole_first);
    run_part_of_tile(span.within(0, whole_first));
    if (whole_first != whole_end) run_whole_tiles({whole_first, whole_end});
    run_part_of_tile(span.within(whole_end, DOT_SPRITE_FETCH));
    if (span.covers(DOT_LAST_TILE_FETCHED)) {
        // An address written in this very dot wins over the step down.
        if (ppu_address.write_dot != DOT_LAST_TILE_FETCHED) ppu_next_row();
        ppu_return_to_left_edge();
    }
}

void prefetch_tiles(DotSpan span) {
    if (on_prerender_line() && span.covers(DOT_PREFETCH + 3)) ppu_address.v = ppu.t;
    for (const unsigned tile : {DOT_PREFETCH + 0, DOT_PREFETCH + 8}) {
        if (span.covers(tile + 3)) fetch_attribute(mapper_hooks);
        if (span.covers(tile + 5)) fetch_low_plane(mapper_hooks);
        if (span.covers(tile + 7)) fetch_high_plane(mapper_hooks);
    }
}

// --- The picture -----------------------------------------------------------------------------------------

uint16_t screen_value(uint8_t colour) { return (colour & ppu_mask.greyscale_mask) | ppu_mask.emphasis; }

void draw(DotSpan span) {
    run_background(span);
    ppu_draw_sprites(span, line_pixels);
    ppu_evaluate_sprites(span);

    std::array<uint16_t, 2 * PIXEL_HAS_SPRITE> colours;
    for (size_t i = 0; i < ppu_palette.size(); ++i) {
        colours[i] = colours[i + PIXEL_HAS_SPRITE] = screen_value(ppu_palette[i]);
    }
    uint16_t* row = ppu_screen_rows[ppu.visible_line];
#pragma GCC unroll 8
    for (size_t dot = span.first; dot < span.end; ++dot) row[dot] = colours[line_pixels[dot]];
}

// With rendering off the backdrop shows, or the palette entry that the address points at.
void draw_blank(DotSpan span) {
    const bool at_palette = (ppu_address.v & PPU_ADDRESS_MASK) >= PPU_PALETTES;
    std::fill_n(ppu_screen_rows[ppu.visible_line] + span.first, span.length(),
                screen_value(ppu_palette[at_palette ? ppu_address.v & 0x1F : 0]));
}

// --- Lines and frames ------------------------------------------------------------------------------------

void run_pixel_dots(DotSpan span) {
    if (on_prerender_line()) {
        run_watched(span, mapper_hooks.ppu_visible_dot, [](DotSpan) {});
    } else if (ppu_mask.rendering) {
        draw(span);
    } else {
        run_watched(span, mapper_hooks.ppu_visible_dot, draw_blank);
    }
    ppu.fetch_phase = span.end % 8;
}

// The span lies within one of the line's three stretches.
void run_dots(DotSpan span) {
    const bool in_picture = !ppu_status.vblank && ppu.visible_line < SCREEN_HEIGHT;
    if (in_picture && span.first < DOT_SPRITE_FETCH) {
        run_pixel_dots(span);
    } else if (!ppu_is_rendering()) {
        run_watched(span, nullptr, [](DotSpan) {});
        ppu_idle_sprites();
    } else if (span.first < DOT_PREFETCH) {
        run_watched(span, mapper_hooks.ppu_sprite_dot, ppu_fetch_sprites);
    } else {
        run_watched(span, mapper_hooks.ppu_prefetch_dot, prefetch_tiles);
        ppu_idle_sprites();
    }
}

void run_prerender_events(DotSpan span) {
    if (span.first == 0) {
        ppu.visible_line = 0;
        ppu_status.vblank = ppu_status.sprite0_hit = ppu_status.sprite_overflow = 0;
    }
    // NTSC drops one dot from every other frame, which keeps the colour artefacts from standing still.
    if (span.covers(SHORT_LINE - machine_timing.short_line_offset) && machine_timing.type == MACHINE_NTSC
        && ppu.odd_frame && ppu_mask.show_background) {
        ppu.line_length = SHORT_LINE;
    }
}

void end_frame() {
    ++ppu.frame_count;
    ppu.line = 0;
    if (!ppu.skip_render) video_draw_frame();
    machine_frame_running = 0;
    ppu_status.vblank = 0x80;
    ppu.odd_frame ^= 1;
    if (ppu_control.nmi_enable) {
        cpu_nmi.level = 1;
        cpu_nmi.raised_dot = ppu.dot;
    }
}

void end_line() {
    if (ppu.line >= machine_timing.vblank_lines && ppu.visible_line < SCREEN_HEIGHT) {
        if (!on_prerender_line()) ++ppu.visible_line;
        ppu_advance_sprites();
    }
    ppu.line_length = DOTS_PER_LINE;
    if (++ppu.line >= machine_timing.lines_per_frame) end_frame();
    ppu.dot = 0;
}

// Whether the pre-render line is short is known only shortly before its end.
unsigned earliest_line_end() {
    return on_prerender_line() && ppu.dot < SHORT_LINE ? SHORT_LINE : ppu.line_length;
}

unsigned stretch_end() {
    if (ppu.dot < DOT_SPRITE_FETCH) return DOT_SPRITE_FETCH;
    return ppu.dot < DOT_PREFETCH ? DOT_PREFETCH : earliest_line_end();
}

// Runs the whole dots in that many of the master clocks owed.
void run_clocks(unsigned clocks) {
    unsigned owed = clocks / machine_timing.ppu_divider;
    ppu.master_clock -= owed * machine_timing.ppu_divider;
    while (owed > 0) {
        const DotSpan span{ppu.dot, std::min(ppu.dot + owed, stretch_end())};
        if (on_prerender_line()) run_prerender_events(span);
        run_dots(span);
        owed -= span.length();
        ppu.dot = span.end;
        ppu_address.write_dot = 0;
        if (ppu.dot == ppu.line_length) end_line();
    }
}

// Dots may be owed until the line ends or, from dot `watched_from` on, a board sees a fetch.
void plan_catch_up(unsigned watched_from) {
    unsigned end = earliest_line_end();
    const bool may_render = ppu.visible_line < SCREEN_HEIGHT || on_prerender_line();
    if (board_watches_dots() && may_render) end = std::min(end, next_fetch_dot(watched_from) + 1);
    ppu_catch_up_clock = (end - ppu.dot) * machine_timing.ppu_divider;
}

}  // namespace

void ppu_catch_up() {
    run_clocks(ppu.master_clock);
    plan_catch_up(ppu.dot);
}

void ppu_run_due_dots() {
    while (ppu.master_clock >= ppu_catch_up_clock) {
        run_clocks(ppu_catch_up_clock);
        // Once a board has seen one of the line's background fetches, the others tell it nothing new.
        plan_catch_up(ppu.dot > next_fetch_dot(0) ? std::max(ppu.dot, DOT_SPRITE_FETCH) : ppu.dot);
    }
}
