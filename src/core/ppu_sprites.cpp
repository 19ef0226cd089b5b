// The sprite unit: while one line is drawn it searches OAM for the sprites of the next, a step per dot.

#include "core/ppu.h"
#include "core/ppu_memory.h"
#include "core/ppu_pipeline.h"

PpuSpriteEval ppu_sprite_eval;
std::array<PpuSpriteSlot, 8> ppu_sprites;
std::array<PpuSpriteSlot, 8> ppu_sprites_next;
std::array<uint8_t, 32> ppu_secondary_oam;

namespace {

constexpr unsigned OAM_ENTRIES = 64;
constexpr unsigned DOT_EVALUATION = 64;

enum InRange : uint8_t { NOT_IN_RANGE = 0, IN_RANGE = 1, OVERFLOW_FOUND = 3 };

auto& eval = ppu_sprite_eval;

uint8_t oam_byte(unsigned entry, unsigned byte) { return ppu_oam[(entry * 4 + byte) & 0xFF]; }
uint8_t& secondary_byte(unsigned slot, unsigned byte) { return ppu_secondary_oam[slot * 4 + byte]; }

// --- Evaluation. Even steps read OAM into the latch; odd steps write secondary OAM, or read it back ------

bool is_on_next_line(unsigned y) { return ppu.visible_line - y < ppu_control.sprite_height; }

void examine(uint8_t y) {
    ppu_oam_latch = y;
    eval.line_offset = ppu.visible_line - y;
    eval.in_range = is_on_next_line(y);
}

// Returns false when that was the last entry, which ends the search.
bool next_entry() {
    if (++eval.entry != OAM_ENTRIES) return true;
    eval.entry = 0;
    eval.phase = EVAL_DONE;
    return false;
}

// Moves on to the next entry and takes one of its bytes for a Y coordinate. Returns whether that is in range.
bool examine_next_entry(unsigned byte) {
    if (!next_entry()) {
        ppu_oam_latch = oam_byte(0, OAM_Y);
        eval.step = 1;
        return false;
    }
    examine(oam_byte(eval.entry, byte));
    ++eval.step;
    return eval.in_range;
}

void finish_copying_sprite() {
    eval.step = 0;
    if (++eval.found < ppu_sprites.size()) {
        eval.latch_slot = eval.found;
        return;
    }
    eval.phase = EVAL_OVERFLOW_SEARCH;
    eval.in_range = NOT_IN_RANGE;
    eval.overflow_byte = 3;
    eval.latch_slot = 0;
}

// Two dots for a sprite that is not on the line, eight to copy one that is.
void search_step() {
    if (eval.step == 0) {
        examine_next_entry(OAM_Y);
    } else if (eval.step == 1 && !eval.in_range) {
        eval.step = 0;
    } else if (eval.step % 2 == 0) {
        ppu_oam_latch = oam_byte(eval.entry, eval.step++ / 2);
    } else {
        secondary_byte(eval.found, eval.step / 2) = ppu_oam_latch;
        if (eval.step == 1) {
            ppu_sprites_next[eval.found].oam_index = eval.entry;
            ppu_sprites_next[eval.found].row = eval.line_offset;
        }
        if (++eval.step == 8) finish_copying_sprite();
    }
}

// The same steps for a run of sprites that are not on the line, short of the last entry. Returns the dots
// that are left.
unsigned pass_over_sprites(unsigned dots) {
    const unsigned first = (eval.entry + 1) & 0xFF;
    const unsigned end = std::min(first + dots / 2, OAM_ENTRIES);
    unsigned entry = first;
#pragma GCC unroll 4
    for (; entry < end; ++entry) {
        if (is_on_next_line(ppu_oam[entry * 4])) break;
    }
    if (entry == first) return dots;
    eval.entry = entry - 1;
    examine(oam_byte(eval.entry, OAM_Y));
    return dots - 2 * (entry - first);
}

// The chip's own bug: looking for a ninth sprite it advances the byte along with the entry, and so takes
// tiles, attributes and X coordinates for Y.
void overflow_read_step() {
    if (eval.in_range == NOT_IN_RANGE) {
        eval.overflow_byte = (eval.overflow_byte + 1) & 3;
        if (examine_next_entry(eval.overflow_byte)) ppu_status.sprite_overflow = 0x20;
        return;
    }
    if (eval.in_range == IN_RANGE) {
        eval.overflow_byte = (eval.overflow_byte + 1) & 3;
        if (eval.overflow_byte == 0 && !next_entry()) eval.step = 0;
        ppu_oam_latch = oam_byte(eval.entry, eval.overflow_byte);
    } else {
        next_entry();
        ppu_oam_latch = oam_byte(eval.entry, OAM_Y);
    }
    ++eval.step;
}

void overflow_search_step() {
    if (eval.step % 2 == 0) return overflow_read_step();
    ppu_oam_latch = secondary_byte(eval.latch_slot, OAM_Y);
    if (eval.in_range != IN_RANGE) {
        eval.step = 0;
    } else if (++eval.step == 8) {
        eval.in_range = OVERFLOW_FOUND;
        eval.step = 0;
        --eval.entry;
    }
}

// With nothing left to find, the unit goes on reading one Y coordinate after another.
void run_done_steps(unsigned dots) {
    const unsigned steps = eval.step % 2 + dots;
    const unsigned reads = (steps + 1) / 2 - eval.step % 2;
    if (reads > 0) eval.entry = (eval.entry + reads) % OAM_ENTRIES;
    eval.step = steps % 2;
    ppu_oam_latch = eval.step ? oam_byte(eval.entry, OAM_Y) : secondary_byte(eval.latch_slot, OAM_Y);
}

// --- Fetching --------------------------------------------------------------------------------------------

void fetch_patterns(unsigned slot) {
    const uint16_t address = ppu.sprite_pattern_address = ppu_sprite_pattern_address(slot);
    const bool flipped = secondary_byte(slot, OAM_ATTRIBUTES) & SPRITE_FLIP_X;
    const uint8_t low = ppu_read_pattern(address);
    const uint8_t high = ppu_read_pattern(address | 8);
    ppu_sprites_next[slot].pattern0 = flipped ? low : ppu_bit_reverse[low];
    ppu_sprites_next[slot].pattern1 = (flipped ? high : ppu_bit_reverse[high]) << 1;
    if (mapper_hooks.pattern_fetch) mapper_hooks.pattern_fetch(address);
}

// --- Drawing ---------------------------------------------------------------------------------------------

// Of the sprites at a pixel the first opaque one wins, even if that hides it behind the background.
void draw_sprite_pixel(const PpuSpriteSlot& sprite, unsigned dot, unsigned colour, uint8_t& pixel) {
    if (colour == 0 || (pixel & PIXEL_HAS_SPRITE) || (dot < 8 && !ppu_mask.sprites_left8)) return;
    const bool over_background = pixel != 0;
    if (over_background && sprite.oam_index == 0 && dot != 255) ppu_status.sprite0_hit = 0x40;
    if (!over_background || !(sprite.attributes & SPRITE_BEHIND)) {
        pixel = 0x10 | ((sprite.attributes & 3) << 2) | colour;
    }
    pixel |= PIXEL_HAS_SPRITE;
}

}  // namespace

uint16_t ppu_sprite_pattern_address(unsigned slot) {
    const unsigned tile = secondary_byte(slot, OAM_TILE);
    const bool flipped = secondary_byte(slot, OAM_ATTRIBUTES) & SPRITE_FLIP_Y;
    const unsigned row = ppu_sprites_next[slot].row ^ (flipped ? 0xFF : 0);
    if (ppu_control.sprite_height == 8) return ppu_control.sprite_pattern_base | (tile << 4) | (row & 7);
    // A tall sprite is a pair of tiles, and bit 0 of its number chooses the table.
    return ((tile & 1) << 12) | ((tile & 0xFE) << 4) | ((row & 8) << 1) | (row & 7);
}

void ppu_draw_sprites(DotSpan span, LinePixels& pixels) {
    if (!ppu_mask.show_sprites) return;
    for (PpuSpriteSlot& sprite : std::span(ppu_sprites).first(eval.line_count)) {
        const DotSpan dots = span.within(sprite.x, sprite.x + 8);
        for (unsigned dot = dots.first; dot < dots.end; ++dot) {
            draw_sprite_pixel(sprite, dot, (sprite.pattern1 & 2) | (sprite.pattern0 & 1), pixels[dot]);
            sprite.pattern0 >>= 1;
            sprite.pattern1 >>= 1;
        }
    }
}

void ppu_evaluate_sprites(DotSpan span) {
    if (span.first < DOT_EVALUATION) {
        ppu_oam_latch = 0xFF;
        if (span.end < DOT_EVALUATION) return;
        eval.found = eval.step = 0;
        eval.entry = 0xFF;
        eval.phase = EVAL_SEARCH;
    }
    unsigned dots = span.within(DOT_EVALUATION, DOT_SPRITE_FETCH).length();
    for (; dots > 0 && eval.phase == EVAL_SEARCH; --dots) {
        if (eval.step == 0) dots = pass_over_sprites(dots - 1) + 1;
        search_step();
    }
    for (; dots > 0 && eval.phase == EVAL_OVERFLOW_SEARCH; --dots) overflow_search_step();
    if (dots > 0 && eval.phase == EVAL_DONE) run_done_steps(dots);
}

// Eight dots to a slot. The slots that no sprite was found for fetch nothing.
void ppu_fetch_sprites(DotSpan span) {
    if (span.first == DOT_SPRITE_FETCH) eval.slot = eval.step = 0;
    for (unsigned dots = span.length(); dots > 0;) {
        const unsigned first_step = eval.step;
        const unsigned last_step = std::min(first_step + dots - 1, 7U);
        if (eval.slot < eval.found) {
            if (first_step == 0) fetch_patterns(eval.slot);
            ppu_oam_latch = secondary_byte(eval.slot, std::min<unsigned>(last_step, OAM_X));
            if (last_step == 7) ++eval.slot;
        } else if (first_step < 7) {
            ppu_oam_latch = last_step == 0 ? oam_byte(OAM_ENTRIES - 1, OAM_Y) : 0xFF;
        }
        eval.step = (last_step + 1) & 7;
        dots -= last_step - first_step + 1;
    }
    if (span.end == DOT_PREFETCH && ppu.visible_line == 238) ppu_oam_address = 0;
}

void ppu_idle_sprites() {
    ppu_oam_latch = eval.found != 0 ? secondary_byte(0, OAM_Y) : oam_byte(OAM_ENTRIES - 1, OAM_Y);
}

void ppu_advance_sprites() {
    eval.line_count = eval.found;
    eval.found = 0;
    for (unsigned slot = 0; slot < eval.line_count; ++slot) {
        PpuSpriteSlot& sprite = ppu_sprites[slot] = ppu_sprites_next[slot];
        sprite.y = secondary_byte(slot, OAM_Y);
        sprite.tile = secondary_byte(slot, OAM_TILE);
        sprite.attributes = secondary_byte(slot, OAM_ATTRIBUTES);
        sprite.x = secondary_byte(slot, OAM_X);
    }
}
