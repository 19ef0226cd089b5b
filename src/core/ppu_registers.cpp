// The PPU as the CPU sees it: its eight registers, and what a reset does to it.

#include <cstdlib>

#include "cartridge/cartridge.h"
#include "cartridge/mmc3.h"
#include "cartridge/mmc5_irq.h"
#include "core/apu.h"
#include "core/cpu.h"
#include "core/machine.h"
#include "core/ppu.h"
#include "core/ppu_memory.h"

PpuState ppu;
PpuControl ppu_control;
PpuMask ppu_mask;
PpuStatus ppu_status;
PpuAddress ppu_address;
uint8_t ppu_read_buffer;
uint8_t ppu_oam_address;
uint8_t ppu_oam_latch;
// The frame in which each bit of ppu.io_latch was last driven; the bits fade separately.
std::array<uint32_t, 8> ppu_latch_stamps;
std::array<uint8_t, 32> ppu_palette;
std::array<uint8_t, 256> ppu_oam;

namespace {

enum Register { CONTROL, MASK, STATUS, OAM_ADDRESS, OAM_DATA, SCROLL, ADDRESS, DATA };

// --- The I/O latch: the data lines hold their last level, for a little over half a second ----------------

uint8_t drive_latch(uint8_t value, uint8_t driven_bits = 0xFF) {
    // The driven bits take the new level and restart their time; the others keep level and stamp.
    // Driving 0x80 with driven_bits 0xE0 onto a latch of 0x1F leaves 0x9F.
    for (unsigned bit = 0; bit < 8; ++bit) {
        if (driven_bits & (1 << bit)) ppu_latch_stamps[bit] = ppu.frame_count;
    }
    return ppu.io_latch = (value & driven_bits) | (ppu.io_latch & ~driven_bits);
}

void decay_latch() {
    for (unsigned bit = 0; bit < 8; ++bit) {
        // With the NTSC limit of 37, a bit driven in frame 100 still holds in frame 137 and falls
        // to 0 in frame 138.
        if (ppu.frame_count - ppu_latch_stamps[bit] > machine_timing.latch_decay_frames) {
            ppu.io_latch &= ~(1 << bit);
        }
    }
}

// --- Memory, through $2007 -------------------------------------------------------------------------------

uint8_t read_memory(uint16_t address) {
    address &= PPU_ADDRESS_MASK;
    if (address < PPU_NAMETABLES) return ppu_read_pattern(address);
    if (address < PPU_PALETTES) return ppu_read_nametable(address);
    return ppu_palette[address & 0x1F];
}

void write_memory(uint16_t address, uint8_t value) {
    address &= PPU_ADDRESS_MASK;
    if (address >= PPU_PALETTES) {
        ppu_palette[address & 0x1F] = value & 0x3F;
        // Colour 0 of each sprite palette is the same cell as that of the background palette.
        if ((address & 3) == 0) ppu_palette[(address & 0x1F) ^ 0x10] = value & 0x3F;
    } else if (address >= PPU_NAMETABLES) {
        uint8_t& byte = nametable_byte(address);
        // A nametable may lie in pattern memory; where that is ROM, the write is dropped.
        if (mapper_state.chr_is_ram || !chr_data.contains(&byte)) byte = value;
    } else if (mapper_hooks.chr_write) {
        mapper_hooks.chr_write(address, value);
    } else if (mapper_state.chr_is_ram) {
        chr_byte(address) = value;
    }
}

void advance_address() {
    // Line vblank_lines is the pre-render line, so the picture begins one later. Outside it, or
    // with an increment of 1, v just moves on by the increment.
    const bool drawing = ppu_is_rendering() && ppu.line > machine_timing.vblank_lines;
    if (drawing && ppu_control.vram_increment == 32) {
        ppu_next_row();
    } else {
        ppu_address.v += ppu_control.vram_increment;
    }
}

// The hook gets the old address and the new one is already in ppu_address.v, so this call must
// follow the change.
void announce_address(uint16_t old_address) {
    if (mapper_hooks.ppu_address_change) mapper_hooks.ppu_address_change(old_address);
}

void finish_data_access() {
    const uint16_t old_address = ppu_address.v;
    advance_address();
    announce_address(old_address);
}

// Memory answers one read late. The palette answers at once, and the nametable under it fills the buffer.
void read_data_once() {
    const uint16_t address = ppu_address.v & PPU_ADDRESS_MASK;
    if (address < PPU_PALETTES) {
        // The buffer goes out before it is refilled. Once the address is set to $2000, the first
        // read returns what the buffer held before, and the second the byte at $2000.
        drive_latch(ppu_read_buffer);
        ppu_read_buffer = read_memory(address);
    } else {
        // Palette cells have six bits, so the top two bits of the answer are what the latch still
        // holds.
        drive_latch(read_memory(address), 0x3F);
        ppu_read_buffer = ppu_read_nametable(address);
    }
    finish_data_access();
}

// Right after the dummy read of a page crossing, the PPU has had no time to fetch, and the outcome varies.
uint8_t read_data_too_soon() {
    const bool advances = std::rand() % 10 > 5;
    // This reads two steps back: with v at $2005 and an increment of 1, the byte at $2003. The
    // buffer and v move on only when the draw above came out as 6 to 9.
    const uint8_t value = read_memory(ppu_address.v - 2 * ppu_control.vram_increment);
    if (advances) {
        ppu_read_buffer = read_memory(ppu_address.v);
        advance_address();
    }
    return drive_latch(value);
}

uint8_t read_data() {
    // A repeated read makes three in all: v moves three steps, and the CPU gets the last value.
    if (apu_dmc_repeats_read()) {
        read_data_once();
        read_data_once();
    } else if (cpu.page_cross_read) {
        return read_data_too_soon();
    }
    read_data_once();
    return ppu.io_latch;
}

// --- The other registers ---------------------------------------------------------------------------------

// VBlank has begun, but the CPU has not yet seen an NMI.
bool nmi_can_be_withdrawn() { return ppu.line == 0 && !cpu_nmi.previous; }

uint8_t read_status() {
    // The VBlank race: a read in the cycle the flag rises cancels the NMI, and on its very dot misses the
    // flag.
    if (nmi_can_be_withdrawn()) {
        cpu_nmi_clear();
        if (ppu.dot == 0) ppu_status.vblank = 0;
    }
    const uint8_t flags = ppu_status.vblank | ppu_status.sprite0_hit | ppu_status.sprite_overflow;
    // Clearing the toggle makes the next write to SCROLL or ADDRESS a first one. The two sprite
    // flags survive the read.
    ppu_status.vblank = ppu_status.write_toggle = 0;
    return drive_latch(flags, 0xE0);
}

void write_control(uint8_t value) {
    const bool was_enabled = ppu_control.nmi_enable != 0;
    ppu_control = ppu_decode_control(value);
    // Setting the enable bit while the flag is up raises an NMI at once, so turning it off and on
    // again can give several in one vblank. Writing it when it was already set raises none.
    if (ppu_control.nmi_enable && !was_enabled && ppu_status.vblank) {
        cpu_nmi.level = cpu_nmi.delay = 1;
        cpu_nmi.raised_dot = ppu.dot;
    } else if (!ppu_control.nmi_enable && was_enabled && nmi_can_be_withdrawn()) {
        cpu_nmi_clear();
    }
    ppu.t = (ppu.t & ~V_NAMETABLE) | ((value & 3) << 10);
    // The pipeline returns to the left edge at dot 253, ahead of the real chip: this write is still in time.
    if (ppu_is_rendering() && ppu.dot >= 253 && ppu.dot <= 255) ppu_return_to_left_edge();
}

void write_mask(uint8_t value) {
    ppu_mask = ppu_decode_mask(value);
    // A write that leaves rendering on does this too, not just one that turns it on.
    if (ppu_mask.rendering && mmc3_irq.present) {
        mmc3_irq.last_background_address = mmc3_irq.last_sprite_address = 0;
    }
    if (!ppu_mask.rendering && mmc5_irq.present) mmc5_irq.in_frame = 0;
}

void write_scroll(uint8_t value) {
    if (!ppu_status.write_toggle) {
        // The X coordinate is split: 125 puts 5 in fine_x, which changes at once, and column 15 in
        // t.
        ppu.fine_x = value & 7;
        ppu.t = (ppu.t & (V_FINE_Y | V_NAMETABLE | V_COARSE_Y)) | (value >> 3);
    } else {
        // A Y of 94 becomes row 11 in bits 5-9 and fine Y 6 in bits 12-14, so 0x6160.
        ppu.t = (ppu.t & (V_NAMETABLE | V_COARSE_X)) | ((value >> 3) << 5) | ((value & 7) << 12);
    }
    ppu_status.write_toggle ^= 1;
}

void write_address(uint8_t value) {
    if (!ppu_status.write_toggle) {
        // t and the toggle are shared with write_scroll. This first write sets bits 8-13 and
        // clears bit 14; v changes only with the second, when t is copied to it: $21 and then $08
        // give $2108.
        ppu.t = ((value & 0x3F) << 8) | (ppu.t & 0x00FF);
    } else {
        const uint16_t old_address = ppu_address.v;
        ppu.t = (ppu.t & 0x7F00) | value;
        ppu_address = {.v = ppu.t, .write_dot = ppu.dot};
        announce_address(old_address);
    }
    ppu_status.write_toggle ^= 1;
}

// --- Reset -----------------------------------------------------------------------------------------------

void power_on() {
    ppu = {};
    ppu_address = {};
    ppu_oam_address = ppu_oam_latch = 0;
    // The stamps must go back to zero together with ppu.frame_count, which they are compared with.
    ppu_latch_stamps = {};
    ppu_tile_latch = ppu_shifters = {};
    ppu_sprite_eval = {};
    ppu_sprites = ppu_sprites_next = {};
}

void clear_memory() {
    ppu_screen.fill(0x0D);
    ppu_oam.fill(0xFF);
    ppu_secondary_oam.fill(0xFF);
    ppu_palette.fill(0x3F);
    ciram.fill(0);
}

}  // namespace

PpuControl ppu_decode_control(uint8_t value) {
    // Bits 0 and 1 are not decoded here: they choose the nametable, and write_control puts them
    // into t.
    PpuControl control{.value = value};
    control.vram_increment = value & 0x04 ? 32 : 1;
    control.sprite_pattern_base = value & 0x08 ? 0x1000 : 0;
    control.background_pattern_base = value & 0x10 ? 0x1000 : 0;
    control.sprite_height = value & 0x20 ? 16 : 8;
    control.nmi_enable = value & 0x80;
    return control;
}

PpuMask ppu_decode_mask(uint8_t value) {
    PpuMask mask{.value = value};
    mask.greyscale_mask = value & 0x01 ? 0x30 : 0x3F;
    mask.background_left8 = value & 0x02;
    mask.sprites_left8 = value & 0x04;
    mask.show_background = value & 0x08;
    mask.show_sprites = value & 0x10;
    mask.rendering = mask.show_background | mask.show_sprites;
    // The three bits move up to 6-8, just above a six-bit colour.
    mask.emphasis = (value & 0xE0) << 1;
    return mask;
}

uint8_t ppu_oam_write(uint8_t value) {
    if ((ppu_oam_address & 3) == OAM_ATTRIBUTES) value &= 0xE3;  // the other bits do not exist
    // The address has eight bits, so after 255 it wraps to 0.
    return ppu_oam[ppu_oam_address++] = value;
}

uint8_t ppu_register_read(uint16_t address) {
    // The PPU has to reach the present moment first, or the access would see old flags, or a write
    // would change dots that are already due.
    ppu_catch_up();
    decay_latch();
    switch (address & 7) {
        case STATUS: return read_status();
        // While rendering, the CPU sees the byte the sprite unit is handling. Reading does not
        // move the OAM address.
        case OAM_DATA: return drive_latch(ppu_is_rendering() ? ppu_oam_latch : ppu_oam[ppu_oam_address]);
        case DATA: return read_data();
        default: return ppu.io_latch;
    }
}

void ppu_register_write(uint16_t address, uint8_t value) {
    ppu_catch_up();
    // A write drives all eight lines, even one to STATUS, which has no other effect.
    drive_latch(value);
    switch (address & 7) {
        case CONTROL: write_control(value); break;
        case MASK: write_mask(value); break;
        case OAM_ADDRESS: ppu_oam_address = value; break;
        case OAM_DATA: ppu_oam_write(value); break;
        case SCROLL: write_scroll(value); break;
        case ADDRESS: write_address(value); break;
        case DATA:
            write_memory(ppu_address.v, value);
            finish_data_access();
            break;
        default: break;
    }
}

void ppu_reset() {
    // power_on wipes whole structures, so it has to run before the fields below are set. On a
    // plain reset OAM, palette and nametables keep their contents; only a new cartridge clears
    // them.
    if (machine_powering_on()) power_on();
    if (machine_reset_kind == RESET_NEW_CARTRIDGE) clear_memory();

    ppu_control = ppu_decode_control(0);
    ppu_mask = ppu_decode_mask(0);
    ppu_status = {};
    ppu_read_buffer = 0;
    ppu.fine_x = ppu.odd_frame = 0;
    ppu.t = ppu.sprite_pattern_address = ppu.background_pattern_address = 0;

    // The PPU starts at the top left of the picture.
    ppu.line = machine_timing.vblank_lines + 1;
    ppu.visible_line = 0;
    ppu.dot = ppu.fetch_phase = 0;
    ppu.line_length = DOTS_PER_LINE;
    ppu.master_clock = ppu_catch_up_clock = 0;
}
