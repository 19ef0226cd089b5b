// MMC5 (mapper 5): its registers as the CPU sees them, its set-up and its state.

#include "boards/mmc5/mmc5.h"

#include "cartridge/mmc5_irq.h"
#include "core/ppu.h"

Mmc5Registers mmc5_registers;

namespace {

auto& regs = mmc5_registers;

constexpr uint16_t EXRAM_START = 0x5C00;

constexpr bool within(uint16_t address, uint16_t first, uint16_t last) {
    return address >= first && address <= last;
}

// Stores a register and says whether that changed it.
template <typename Register>
bool change(Register& reg, unsigned value) {
    if (reg == value) return false;
    reg = value;
    return true;
}

// While 8x16 sprites render, the sets take turns by the dot and a write waits for its turn.
void apply_last_chr_set() {
    if (ppu_control.sprite_height == 16 && ppu_mask.rendering && !ppu_status.vblank) return;
    mmc5_apply_chr_set(Mmc5ChrSet{regs.last_chr_set});
}

void write_chr_bank(Mmc5ChrSet set, uint16_t& reg, uint8_t value) {
    const bool new_bank = change(reg, value | (regs.chr_high * 4));
    const bool new_set = change(regs.last_chr_set, set);
    if (new_bank || new_set) apply_last_chr_set();
}

void write_prg_ram_protect(unsigned index, uint8_t value) {
    regs.prg_ram_protect[index] = value & 3;
    cpu.prg_ram_writable = regs.prg_ram_protect[0] == 2 && regs.prg_ram_protect[1] == 1;
}

void write_nametable_modes(uint8_t value) {
    for (unsigned window = 0; window < 4; ++window) {
        regs.nametable_mode[window] = (value >> (2 * window)) & 3;
        mmc5_map_nametable(window);
    }
}

void write_exram(uint16_t address, uint8_t value) {
    if (regs.exram_mode == EXRAM_CPU_ROM) return;
    // In the PPU's two modes the data only gets through during rendering.
    regs.exram[address - EXRAM_START] = regs.exram_mode == EXRAM_CPU_RAM || ppu_is_rendering() ? value : 0;
}

void write_control(uint16_t address, uint8_t value) {
    switch (address) {
        case 0x5100:
            if (change(regs.prg_mode, value & 3)) mmc5_update_prg();
            break;
        case 0x5101:
            if (change(regs.chr_mode, value & 3)) apply_last_chr_set();
            break;
        case 0x5102:
        case 0x5103: write_prg_ram_protect(address & 1, value); break;
        case 0x5104: regs.exram_mode = value & 3; break;
        case 0x5105: write_nametable_modes(value); break;
        case 0x5106:
            regs.fill_tile = value;
            mmc5_update_fill_page();
            break;
        case 0x5107:
            regs.fill_color = value & 3;
            mmc5_update_fill_page();
            break;
        case 0x5113: mmc5_select_prg_ram(value); break;
        case 0x5130: regs.chr_high = (value & 3) * 64; break;
        case 0x5200:
            regs.split_enabled = value & 0x80;
            regs.split_side = value & 0x40;
            regs.split_column = value & 0x1F;
            break;
        case 0x5201: regs.split_scroll = value < SCREEN_HEIGHT ? value : value - 16; break;
        case 0x5202: regs.split_bank = wrap_bank(value, chr_4k_last) * 4 * KB; break;
        case 0x5203: mmc5_irq.target_line = value; break;
        case 0x5204:
            mmc5_irq.enabled = bit(value, 7);
            if (!mmc5_irq.enabled) cpu_irq_clear(IRQ_MAPPER);
            break;
        case 0x5205:
        case 0x5206:
            (address == 0x5205 ? regs.multiplicand : regs.multiplier) = value;
            regs.product = regs.multiplicand * regs.multiplier;
            break;
        default: break;
    }
}

void mmc5_cpu_write(uint16_t address, uint8_t value) {
    if (address >= 0x8000) {
        mmc5_write_prg_window(address, value);
    } else if (within(address, 0x5000, 0x5015)) {
        mmc5_sound_write(address, value);
    } else if (within(address, 0x5114, 0x5117)) {
        if (change(regs.prg_reg[address & 3], value)) mmc5_update_prg();
    } else if (within(address, 0x5120, 0x5127)) {
        write_chr_bank(CHR_SET_A, regs.chr_set_a[address & 7], value);
    } else if (within(address, 0x5128, 0x512B)) {
        write_chr_bank(CHR_SET_B, regs.chr_set_b[address & 3], value);
    } else if (within(address, EXRAM_START, 0x5FFF)) {
        write_exram(address, value);
    } else {
        write_control(address, value);
    }
}

uint8_t read_irq_status() {
    const uint8_t status = mmc5_irq.in_frame | mmc5_irq.pending;
    mmc5_irq.pending = 0;
    cpu_irq_clear(IRQ_MAPPER);
    return status;
}

uint8_t mmc5_cpu_read(uint16_t address, uint8_t value) {
    if (within(address, EXRAM_START, 0x5FFF)) {
        return regs.exram_mode >= EXRAM_CPU_RAM ? regs.exram[address - EXRAM_START] : value;
    }
    switch (address) {
        case 0x5015: return mmc5_sound_status();
        case 0x5204: return read_irq_status();
        case 0x5205: return regs.product & 0xFF;
        case 0x5206: return regs.product >> 8;
        default: return value;
    }
}

int state_io_prg_window(StateIoMode mode, FILE* file, Mmc5PrgWindow& window) {
    return state_io(mode, file, window.is_ram, window.ram_offset)
           || state_require(window.is_ram == 1
                                ? window.ram_offset % (8 * KB) == 0 && window.ram_offset < prg_ram.size()
                                : window.is_ram == 0 && window.ram_offset == 0);
}

int state_io_memory(StateIoMode mode, FILE* file) {
    if (state_io(mode, file, regs.prg_mode, regs.chr_mode, regs.exram_mode, regs.nametable_mode,
                 regs.prg_ram_protect, regs.prg_reg)) {
        return 1;
    }
    for (Mmc5PrgWindow& window : regs.prg_window) {
        if (state_io_prg_window(mode, file, window)) return 1;
    }
    return state_io(mode, file, regs.last_chr_set, regs.chr_high, regs.chr_set_a, regs.chr_set_b, regs.exram,
                    regs.fill_tile, regs.fill_color)
           || state_require((regs.prg_mode | regs.chr_mode | regs.exram_mode | regs.fill_color) <= 3
                            && all_at_most(regs.nametable_mode, 3) && all_at_most(regs.prg_ram_protect, 3)
                            && !regs.prg_window[PRG_E000].is_ram && regs.last_chr_set <= CHR_SET_B
                            && only_bits(regs.chr_high, 0xC0) && all_at_most(regs.chr_set_a, 0x3FF)
                            && all_at_most(regs.chr_set_b, 0x3FF));
}

int state_io_split(StateIoMode mode, FILE* file) {
    return state_io(mode, file, regs.split_enabled, regs.split_column, regs.split_side, regs.split_scroll,
                    regs.split_active, regs.split_column_counter, regs.split_row, regs.split_tile_index,
                    regs.split_bank)
           || state_require(only_bits(regs.split_enabled, 0x80) && only_bits(regs.split_side, 0x40)
                            && (regs.split_column | regs.split_column_counter) <= 31 && regs.split_active <= 1
                            && regs.split_scroll < SCREEN_HEIGHT
                            && (regs.split_row < SCREEN_HEIGHT || regs.split_row == 0xFF)
                            && regs.split_tile_index < KB && regs.split_bank % (4 * KB) == 0
                            && regs.split_bank / (4 * KB) <= chr_4k_last);
}

// The windows on ROM and on CIRAM are back already. The latter need not agree with nametable_mode: until
// $5105 is written they follow the header's mirroring.
void restore_own_windows() {
    mmc5_map_prg_ram_windows();
    mmc5_update_fill_page();
    for (unsigned window = 0; window < 4; ++window) {
        if (regs.nametable_mode[window] >= NAMETABLE_EXRAM) mmc5_map_nametable(window);
    }
}

int mmc5_save_state(StateIoMode mode, FILE* file) {
    if (state_io_memory(mode, file) || state_io_split(mode, file)
        || state_io(mode, file, regs.multiplicand, regs.multiplier, regs.product)
        || mmc5_sound_save_state(mode, file) || state_io(mode, file, regs.reserved)
        || state_require(regs.product == regs.multiplicand * regs.multiplier
                         && all_at_most(regs.reserved, 0))) {
        return 1;
    }
    if (mode == STATE_IO_LOAD) restore_own_windows();
    return 0;
}

void power_on() {
    release_nametables();
    regs = {.prg_mode = 3,
            .prg_reg = {0xFF, 0xFF, 0xFF, 0xFF},
            .chr_set_a = {0, 1, 2, 3, 4, 5, 6, 7},
            .chr_set_b = {0, 1, 2, 3}};
    mmc5_apply_chr_set_a();
}

}  // namespace

void mmc5_init() {
    mapper_hooks.cpu_write = mmc5_cpu_write;
    mapper_hooks.cpu_read = mmc5_cpu_read;
    mapper_set_registers(bytes_of(regs), mmc5_save_state);
    cart_info.hook_low_writes = 1;

    // A soft reset keeps every window, PRG RAM in the ROM windows included, and prg_window records those.
    if (machine_powering_on()) power_on();
    mmc5_configure_prg_ram();
    mmc5_rendering_init();
    mmc5_sound_init();
}
