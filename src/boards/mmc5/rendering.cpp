// MMC5: what the chip does while the PPU renders. For each background tile it sees the attribute byte
// fetched first, then the tile number, then the two planes.

#include "boards/mmc5/mmc5.h"
#include "cartridge/mmc5_irq.h"
#include "core/ppu.h"
#include "core/ppu_memory.h"

namespace {

auto& regs = mmc5_registers;

constexpr unsigned LAST_LINE = SCREEN_HEIGHT - 1;

// Where the two bits of a tile lie in its attribute byte.
constexpr unsigned attribute_shift(unsigned tile) { return ((tile >> 4) & 4) | (tile & 2); }

// Moves on to the next tile of the line, and says whether it belongs to the split.
bool split_next_tile() {
    const unsigned column = regs.split_column_counter = (regs.split_column_counter + 1) & 31;
    regs.split_active = regs.split_side ? column >= regs.split_column : column <= regs.split_column;
    if (regs.split_active) regs.split_tile_index = (regs.split_row / 8) * 32 + column;
    return regs.split_active;
}

uint8_t split_attribute() {
    const unsigned tile = regs.split_tile_index;
    const uint8_t attribute = regs.exram[ATTRIBUTE_TABLE | ((tile >> 4) & 0x38) | ((tile >> 2) & 7)];
    return mmc5_fill_attribute[(attribute >> attribute_shift(tile)) & 3];
}

// The split scrolls by itself. After the last line it stands one above its first row, which the
// pre-render line then brings up.
void split_next_line() {
    regs.split_column_counter = 31;
    if (ppu.visible_line == LAST_LINE) {
        regs.split_row = regs.split_scroll - 1;
    } else {
        regs.split_row = regs.split_row >= LAST_LINE ? 0 : regs.split_row + 1;
    }
}

// The current tile's byte of ExRAM: its palette in bits 6-7, its 4 KB bank below.
uint8_t extended_attribute() { return regs.exram[ppu_address.v & 0x3FF]; }

uint8_t mmc5_nametable_read(uint16_t offset) {
    // While the CPU has the ExRAM, the PPU does not.
    if (regs.exram_mode >= EXRAM_CPU_RAM && regs.nametable_mode[offset >> 10] == NAMETABLE_EXRAM) return 0;

    if (is_attribute_offset(offset)) {
        if (regs.split_enabled && split_next_tile()) return split_attribute();
        if (regs.exram_mode == EXRAM_ATTRIBUTES) {
            return (extended_attribute() >> 6) << attribute_shift(ppu_address.v);
        }
    } else if (regs.split_enabled && regs.split_active) {
        return regs.exram[regs.split_tile_index];
    }
    return nametable_byte(offset);
}

// The fill page is made from $5106 and $5107, and the chip ignores what the PPU writes into its window:
// a $2007 write there is undone.
void mmc5_ppu_address_change(uint16_t old_address) {
    const unsigned address = old_address & PPU_ADDRESS_MASK;
    const bool nametable = address >= PPU_NAMETABLES && address < PPU_PALETTES;
    if (!nametable || nametable_page[(address >> 10) & 3] != regs.fill_page.data()) return;
    const unsigned offset = address & 0x3FF;
    regs.fill_page[offset] =
        is_attribute_offset(offset) ? mmc5_fill_attribute[regs.fill_color] : regs.fill_tile;
}

uint8_t mmc5_chr_read(uint16_t address) {
    constexpr unsigned HIGH_PLANE = 8;
    if ((address & ~HIGH_PLANE) == ppu.background_pattern_address) {
        if (regs.split_enabled && regs.split_active)
            return chr_data_byte(regs.split_bank / (4 * KB), address);
        if (regs.exram_mode == EXRAM_ATTRIBUTES) {
            return chr_data_byte(wrap_bank(extended_attribute() & 0x3F, chr_4k_last) + regs.chr_high,
                                 address);
        }
    }
    return chr_byte(address);
}

void mmc5_pattern_fetch(uint16_t /*address*/) { regs.split_active = 0; }

void apply_chr_set_for(Mmc5ChrSet set_with_tall_sprites) {
    const bool tall = ppu_control.sprite_height == 16;
    mmc5_apply_chr_set(tall ? set_with_tall_sprites : Mmc5ChrSet{regs.last_chr_set});
}

// At the end of each rendered line.
void mmc5_scanline_irq() {
    if (ppu.visible_line == LAST_LINE) {
        mmc5_irq.in_frame = 0;
    } else if (!mmc5_irq.in_frame) {
        mmc5_irq.in_frame = 0x40;
        mmc5_irq.line_counter = mmc5_irq.pending = 0;
        cpu_irq_clear(IRQ_MAPPER);
    } else if (++mmc5_irq.line_counter == mmc5_irq.target_line) {
        mmc5_irq.pending = 0x80;
        if (mmc5_irq.enabled) cpu_irq_raise(IRQ_MAPPER);
    }
}

void mmc5_ppu_sprite_dot(uint16_t dot) {
    if (dot == DOT_SPRITE_FETCH) apply_chr_set_for(CHR_SET_A);
}

void mmc5_ppu_prefetch_dot(uint16_t dot) {
    if (dot == DOT_PREFETCH) {
        if (regs.split_enabled) split_next_line();
        apply_chr_set_for(CHR_SET_B);
    } else if (dot == MMC5_COUNTER_DOT) {
        mmc5_scanline_irq();
    }
}

}  // namespace

void mmc5_rendering_init() {
    mapper_hooks.nametable_read = mmc5_nametable_read;
    mapper_hooks.chr_read = mmc5_chr_read;
    mapper_hooks.pattern_fetch = mmc5_pattern_fetch;
    mapper_hooks.ppu_sprite_dot = mmc5_ppu_sprite_dot;
    mapper_hooks.ppu_prefetch_dot = mmc5_ppu_prefetch_dot;
    mapper_hooks.ppu_address_change = mmc5_ppu_address_change;
    if (machine_powering_on()) mmc5_irq = {.target_line = 255, .dot = MMC5_COUNTER_DOT};
    mmc5_irq.present = 1;
}
