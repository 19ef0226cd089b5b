/*
 * Runs the MMC3: CPU writes switch banks, set mirroring and RAM access, and program a counter that
 * raises an IRQ. The PPU hooks compare fetch addresses, and a rise of A12 goes through
 * count_a12_rise to mmc3_step_counter, or to the board's a12_rise hook instead. Sprite and
 * background fetches hand their last address to each other, so a rise between the two kinds is
 * seen. Clones start from the install functions and change hooks or counter fields afterwards,
 * since installing overwrites them.
 */
#include "cartridge/mmc3.h"

#include <algorithm>

#include "cartridge/banking.h"
#include "cartridge/cartridge.h"
#include "cartridge/mapper.h"
#include "core/cpu.h"
#include "core/machine.h"
#include "core/ppu.h"
#include "core/ppu_memory.h"

Mmc3Registers mmc3_regs;
Mmc3Irq mmc3_irq;

namespace {

// --- Banks -----------------------------------------------------------------------------------------------

// The bank numbers live in the windows alone, so a change of mode swaps the windows.
void write_bank_select(uint8_t value) {
    const uint8_t chr_mode = value & 0x80 ? CHR_1000 : CHR_0000;
    const uint8_t prg_mode = value & 0x40 ? PRG_C000 : PRG_8000;
    // Rotating the eight windows by four swaps their halves, so the same step serves both
    // directions. Doing it without a change of mode would spoil the layout.
    if (chr_mode != mmc3_regs.chr_mode) std::rotate(chr_page.begin(), chr_page.begin() + 4, chr_page.end());
    if (prg_mode != mmc3_regs.prg_mode) {
        // R6's bank must be read from its old window before the next line overwrites that window.
        // With bank 5 at $8000, setting bit 6 puts 5 at $C000 and the second-last bank at $8000.
        prg_map_8k(prg_mode, mapper_state.prg_bank[mmc3_regs.prg_mode]);
        prg_map_8k(mmc3_regs.prg_mode, prg_8k_second_last);
    }
    mmc3_regs.bank_select = value & 7;
    mmc3_regs.prg_mode = prg_mode;
    mmc3_regs.chr_mode = chr_mode;
}

void write_bank_data(uint8_t value) {
    switch (const unsigned reg = mmc3_regs.bank_select) {
        case 0:
        // R0 and R1 hold 1 KB numbers whose low bit is ignored: 9 becomes 2 KB bank 4, which is 1
        // KB banks 8 and 9.
        case 1: return chr_map_2k(mmc3_chr_window(reg), value >> 1);
        case 6: return prg_map_8k(mmc3_regs.prg_mode, value);
        case 7: return prg_map_8k(PRG_A000, value);
        default: return chr_map_1k(mmc3_chr_window(reg), value);
    }
}

// --- The scanline counter --------------------------------------------------------------------------------
//
// The chip counts rises of PPU address line A12. With the background in one pattern table and the sprites
// in the other, that is one per line.

constexpr uint16_t A12 = 0x1000;
constexpr uint16_t DOT_FIRST_PREFETCH = DOT_PREFETCH + 3;

// Returns whether the counter fired.
bool mmc3_irq_clock() {
    const bool fires = mmc3_step_counter();
    if (fires) cpu_irq_raise(IRQ_MAPPER);
    return fires;
}

// The fetches are seen a little ahead of the real bus, so an IRQ near the end of an instruction misses it.
bool too_late_for_this_instruction() {
    const int threshold = mmc3_irq.delay_threshold;
    return threshold == 0 ? cpu.cycle_budget == 2 : cpu.cycle_budget <= threshold;
}

bool a12_rises(uint16_t from, uint16_t to) { return !(from & A12) && (to & A12); }

// Returns whether the MMC3's own counter fired.
bool count_a12_rise() {
    // A board with its own a12_rise hook takes the rise. The false result then keeps watch_fetch
    // from delaying an IRQ that this counter did not raise.
    if (!mapper_hooks.a12_rise) return mmc3_irq_clock();
    mapper_hooks.a12_rise();
    return false;
}

void watch_fetch(uint16_t address, uint16_t& last_address, uint8_t& edge_seen) {
    if (a12_rises(last_address, address)) {
        if (count_a12_rise() && too_late_for_this_instruction()) cpu_irq.delay = 1;
        edge_seen = 1;
    }
    last_address = address;
}

bool is_fetch_dot(uint16_t dot) { return dot % 8 == 3; }

void mmc3_a12_check_background_fetch(uint16_t dot) {
    if (mmc3_irq.background_edge_seen || !is_fetch_dot(dot)) return;
    if (dot == DOT_FIRST_PREFETCH) {
        // The sprite fetches come just before, so the first prefetch is compared with the address
        // of the last sprite slot.
        mmc3_irq.last_background_address = ppu.sprite_pattern_address = ppu_sprite_pattern_address(7);
    }
    ppu.background_pattern_address = ppu_background_pattern_address();
    watch_fetch(ppu.background_pattern_address, mmc3_irq.last_background_address,
                mmc3_irq.background_edge_seen);
}

}  // namespace

// With a latch of 0 the counter fires once after each reload request.
bool mmc3_step_counter() {
    auto& irq = mmc3_irq;
    if (irq.counter != 0) {
        --irq.counter;
    } else {
        irq.counter = irq.latch;
        // With the previous count at 0 as well, a latch of 0 would not fire. Setting that count to
        // 1 gives the one firing per reload.
        if (irq.latch == 0 && irq.reload) irq.previous_counter = 1;
        irq.reload = 0;
    }
    // With a latch of 3, the rises after a reload give 3, 2, 1, 0, so the fourth one fires.
    // enabled gates only the firing; the counter runs on while IRQs are off.
    const bool fires = irq.counter == 0 && irq.previous_counter != 0 && irq.enabled;
    irq.previous_counter = irq.counter;
    return fires;
}

void mmc3_ppu_dot() {
    if (ppu.dot == DOT_SPRITE_FETCH) mmc3_irq.sprite_edge_seen = 0;
    // This has to happen before the prefetch hook looks at the same dot, or a flag from the last
    // line would make it return early.
    if (ppu.dot == DOT_FIRST_PREFETCH) mmc3_irq.background_edge_seen = 0;
}

void mmc3_ppu_visible_dot(uint16_t dot) {
    if (ppu_mask.rendering) mmc3_a12_check_background_fetch(dot);
}

void mmc3_ppu_prefetch_dot(uint16_t dot) { mmc3_a12_check_background_fetch(dot); }

void mmc3_ppu_sprite_dot(uint16_t dot) {
    if (mmc3_irq.sprite_edge_seen || !is_fetch_dot(dot)) return;
    const unsigned slot = (dot - DOT_SPRITE_FETCH) / 8;
    // The background fetches came before slot 0, so a move from the lower table to the upper one
    // counts as a rise here.
    if (slot == 0) mmc3_irq.last_sprite_address = ppu.background_pattern_address;
    // An empty slot fetches tile $FF, which as a tall sprite lies in the upper table.
    const bool tall_and_empty = ppu_sprite_eval.found == 0 && ppu_control.sprite_height == 16;
    ppu.sprite_pattern_address = tall_and_empty ? A12 : ppu_sprite_pattern_address(slot);
    watch_fetch(ppu.sprite_pattern_address, mmc3_irq.last_sprite_address, mmc3_irq.sprite_edge_seen);
}

void mmc3_ppu_address_change(uint16_t old_address) {
    if (a12_rises(old_address, ppu_address.v)) count_a12_rise();
}

// In mode 0, R1 gives window 2 and R5 gives 7; in mode 4 the XOR turns these into 6 and 3. `reg`
// must be 0 to 5.
unsigned mmc3_chr_window(unsigned reg) { return (reg < 2 ? 2 * reg : reg + 2) ^ mmc3_regs.chr_mode; }

void mmc3_cpu_write(uint16_t address, uint8_t value) {
    switch (mmc3_register(address)) {
        case MMC3_BANK_SELECT: write_bank_select(value); break;
        case MMC3_BANK_DATA: write_bank_data(value); break;
        case MMC3_MIRRORING:
            if (mapper_state.mirroring == MIRROR_FOUR_SCREEN) break;
            set_mirroring(value & 1 ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
            break;
        case MMC3_RAM_PROTECT:
            cpu.prg_ram_readable = (value & 0x80) != 0;
            cpu.prg_ram_writable = (value & 0xC0) == 0x80;
            break;
        case MMC3_IRQ_LATCH: mmc3_irq.latch = value; break;
        case MMC3_IRQ_RELOAD:
            mmc3_irq.reload = 1;
            mmc3_irq.counter = 0;
            break;
        case MMC3_IRQ_DISABLE:
            mmc3_irq.enabled = 0;
            cpu_irq_clear(IRQ_MAPPER);
            break;
        case MMC3_IRQ_ENABLE: mmc3_irq.enabled = 1; break;
        default: break;
    }
}

int mmc3_save_state(StateIoMode mode, FILE* file) {
    auto& regs = mmc3_regs;
    // These values pick registers and windows, so a loaded state is refused unless the select is
    // at most 7 and each mode holds one of its two values.
    return state_io(mode, file, regs.reserved, regs.bank_select, regs.prg_mode, regs.chr_mode)
           || state_require(regs.bank_select <= 7 && only_bits(regs.prg_mode, 2)
                            && only_bits(regs.chr_mode, 4));
}

void mmc3_install_counter() {
    mapper_hooks.ppu_dot = mmc3_ppu_dot;
    mapper_hooks.ppu_visible_dot = mmc3_ppu_visible_dot;
    mapper_hooks.ppu_sprite_dot = mmc3_ppu_sprite_dot;
    mapper_hooks.ppu_prefetch_dot = mmc3_ppu_prefetch_dot;
    mapper_hooks.ppu_address_change = mmc3_ppu_address_change;
    // The clear also wipes present and delay_threshold, so present is set after it, and a board
    // has to set its threshold after this call. A soft reset keeps the count.
    if (machine_powering_on()) mmc3_irq = {};
    mmc3_irq.present = 1;
}

void mmc3_install(void (*cpu_write)(uint16_t, uint8_t)) {
    mmc3_install_counter();
    mapper_hooks.cpu_write = cpu_write;
    mapper_set_registers(bytes_of(mmc3_regs), mmc3_save_state);
    if (machine_powering_on()) mmc3_regs = {};
}

void mmc3_install(void (*cpu_write)(uint16_t, uint8_t), std::span<std::byte> record,
                  int (*save_state)(StateIoMode, FILE*)) {
    // This makes mmc3_regs the board's record, so it must come before the lines that replace the
    // record and its hook.
    mmc3_install(cpu_write);
    mapper_set_registers(record, save_state);
    mapper_state.shared_regs = bytes_of(mmc3_regs);
}

void mmc3_init() {
    mmc3_install(mmc3_cpu_write);
    // These boards power on with vertical mirroring; after that it is the game's, and a soft reset keeps it.
    const bool starts_vertical = cart_info.variant >= 2 && cart_info.variant <= 7;
    if (starts_vertical && machine_powering_on()) set_mirroring(MIRROR_VERTICAL);
    // This takes effect because mapper_setup calls cart_load_prg_ram after init. prg_ram_pages
    // stays as it is.
    if (cart_info.quirk == 9) cart_info.battery_pages = 0;
}
