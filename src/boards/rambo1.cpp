// Tengen RAMBO-1 (mappers 64 and 158): an MMC3 with a third PRG register, two more CHR registers, and a
// counter that takes either rises of A12 or every fourth CPU cycle.

#include "boards/board.h"
#include "boards/txsrom.h"
#include "cartridge/mmc3.h"

namespace {

// The mode bits of $8000.
constexpr uint8_t CHR_SWAPPED = 0x80;
constexpr uint8_t PRG_ROTATED = 0x40;
constexpr uint8_t CHR_ALL_1K = 0x20;

constexpr uint8_t IRQ_DELAY = 3;

// The mode fields hold the masked bits of $8000 in place, not 0 or 1. R0 and R1 are stored as
// written, while the other bank registers are wrapped to the ROM's size first.
struct Rambo1Registers {
    uint8_t prg_mode;
    uint8_t chr_mode;
    uint8_t bank_select;
    std::array<uint8_t, 8> chr_reg;  // R0-R5, R8, R9
    std::array<uint8_t, 4> prg_reg;  // R6, R7, RF and a spare
    uint8_t irq_mode;                // 1 counts CPU cycles, 0 rises of A12
    uint8_t delay;
    uint8_t prescaler;
};

Rambo1Registers rambo1_registers;
auto& regs = rambo1_registers;

// Unrotated, R6, R7 and RF appear at $8000, $A000 and $C000. Rotated, each moves up one window and
// RF comes round to $8000. The window at $E000 is left alone.
void update_prg() {
    const unsigned rotation = regs.prg_mode ? 1 : 0;
    for (unsigned i = 0; i < 3; i++) prg_map_8k((i + rotation) % 3, regs.prg_reg[i]);
}

void update_chr() {
    const unsigned low = regs.chr_mode & CHR_SWAPPED ? CHR_1000 : CHR_0000;
    for (unsigned i = 0; i < 2; i++) {
        // With all banks at 1 KB, R8 and R9 fill the second half of what R0 and R1 cover, giving
        // the order R0, R8, R1, R9.
        if (regs.chr_mode & CHR_ALL_1K) {
            chr_map_1k(low + 2 * i, regs.chr_reg[i]);
            chr_map_1k(low + 2 * i + 1, regs.chr_reg[6 + i]);
        } else {
            chr_map_2k(low + 2 * i, regs.chr_reg[i] >> 1);
        }
    }
    // The exclusive or picks the half of the pattern tables that R0 and R1 do not use.
    for (unsigned i = 0; i < 4; i++) chr_map_1k((low ^ CHR_1000) + i, regs.chr_reg[2 + i]);
}

void write_bank_select(uint8_t value) {
    regs.bank_select = value & 15;
    if (const uint8_t mode = value & PRG_ROTATED; mode != regs.prg_mode) {
        regs.prg_mode = mode;
        update_prg();
    }
    if (const uint8_t mode = value & (CHR_SWAPPED | CHR_ALL_1K); mode != regs.chr_mode) {
        regs.chr_mode = mode;
        update_chr();
    }
}

void write_bank_data(unsigned reg, uint8_t value) {
    if (board_type == RAMBO1_CIRAM_SELECT) txsrom_select_nametables(reg, regs.chr_mode & CHR_SWAPPED, value);
    // Testing 6 and 7 here leaves 0-5, 8 and 9 for the branch below, where 8 and 9 go to entries 6
    // and 7. Registers 10 to 14 change no bank.
    if (reg == 6 || reg == 7 || reg == 15) {
        regs.prg_reg[reg == 15 ? 2 : reg - 6] = wrap_bank(value, prg_8k_last);
        update_prg();
    } else if (reg <= 9) {
        // R0 and R1 are wrapped when they are mapped, by the size they then have.
        regs.chr_reg[reg < 8 ? reg : reg - 2] = reg < 2 ? value : wrap_bank(value, chr_1k_last);
        update_chr();
    }
}

// Clearing the prescaler puts the first count four cycles away. For A12 the counter is cleared
// instead, because rambo1_a12_rise looks at the reload only when the counter is 0, whereas the
// cycle mode looks at it first.
void write_irq_mode(uint8_t value) {
    mmc3_irq.reload = 1;
    regs.irq_mode = value & 1;
    if (regs.irq_mode) {
        regs.prescaler = 0;
    } else {
        mmc3_irq.counter = 0;
    }
}

void rambo1_cpu_write(uint16_t address, uint8_t value) {
    switch (address & 0xF001) {
        case MMC3_BANK_SELECT: write_bank_select(value); break;
        case MMC3_BANK_DATA: write_bank_data(regs.bank_select, value); break;
        case MMC3_MIRRORING:
            // On the other board the nametables follow the CHR registers, through
            // txsrom_select_nametables.
            if (board_type == RAMBO1) set_mirroring_horizontal_if(value & 1);
            break;
        case MMC3_IRQ_RELOAD: write_irq_mode(value); break;
        case MMC3_IRQ_LATCH:
        case MMC3_IRQ_DISABLE:
        case MMC3_IRQ_ENABLE: mmc3_cpu_write(address, value); break;
        default: break;
    }
}

// In both modes a reload that the game asked for counts one more than the latch.
void rambo1_a12_rise() {
    if (regs.irq_mode) return;
    auto& irq = mmc3_irq;
    if (irq.counter != 0) {
        irq.counter--;
    } else if (irq.reload) {
        // With a latch of 3, the rises after a reload give 4, 3, 2, 1, 0, so the fifth starts the
        // delay; after that it is every fourth.
        irq.counter = irq.latch + 1;
        // If the sum wraps to 0, as 255 + 1 does in eight bits, this makes the test below succeed
        // on the same rise.
        irq.previous_counter = irq.counter == 0;
        irq.reload = 0;
    } else {
        irq.counter = irq.latch;
    }
    if (irq.counter == 0 && irq.previous_counter != 0 && irq.enabled) regs.delay = IRQ_DELAY;
    irq.previous_counter = irq.counter;
}

void rambo1_cpu_cycle() {
    // This comes before the mode test because an interrupt started by A12 waits on the same delay.
    step_irq_delay(regs.delay);
    if (!regs.irq_mode) return;
    regs.prescaler = (regs.prescaler + 1) & 3;
    if (regs.prescaler != 0) return;

    auto& irq = mmc3_irq;
    if (irq.reload) {
        irq.counter = irq.latch + 1;
        irq.reload = 0;
    } else if (irq.counter == 0) {
        // Refilling does not start an interrupt, so a latch of 0 without a reload stays silent.
        irq.counter = irq.latch;
    } else if (--irq.counter == 0 && irq.enabled) {
        regs.delay = IRQ_DELAY;
    }
}

// The fetches are not followed while the counter counts cycles.
void rambo1_ppu_visible_dot(uint16_t dot) {
    if (!regs.irq_mode) mmc3_ppu_visible_dot(dot);
}

void rambo1_ppu_sprite_dot(uint16_t dot) {
    if (!regs.irq_mode) mmc3_ppu_sprite_dot(dot);
}

void rambo1_ppu_prefetch_dot(uint16_t dot) {
    if (!regs.irq_mode) mmc3_ppu_prefetch_dot(dot);
}

// R0 and R1 are left out of the range check because they are kept unwrapped, and the spare PRG
// entry because it is never mapped.
int rambo1_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, regs.prg_mode, regs.chr_mode, regs.bank_select, regs.chr_reg, regs.prg_reg,
                    regs.irq_mode, regs.delay, regs.prescaler)
           || state_require(only_bits(regs.prg_mode, PRG_ROTATED)
                            && only_bits(regs.chr_mode, CHR_SWAPPED | CHR_ALL_1K) && regs.bank_select <= 15
                            && all_at_most(std::span(regs.chr_reg).subspan(2), chr_1k_last)
                            && all_at_most(std::span(regs.prg_reg).first(3), prg_8k_last)
                            && regs.irq_mode <= 1 && regs.delay <= IRQ_DELAY && regs.prescaler <= 3);
}

}  // namespace

void rambo1_init() {
    mmc3_install_counter();
    mapper_hooks.cpu_write = rambo1_cpu_write;
    mapper_hooks.cpu_cycle = rambo1_cpu_cycle;
    mapper_hooks.a12_rise = rambo1_a12_rise;
    mapper_hooks.ppu_visible_dot = rambo1_ppu_visible_dot;
    mapper_hooks.ppu_sprite_dot = rambo1_ppu_sprite_dot;
    mapper_hooks.ppu_prefetch_dot = rambo1_ppu_prefetch_dot;
    mapper_set_registers(bytes_of(regs), rambo1_save_state);
    // The counter lives outside regs, so it has to be handed over separately.
    mapper_state.shared_regs = bytes_of(mmc3_irq);

    if (machine_powering_on()) {
        regs = {.chr_reg = {0, 1, 2, 3, 4, 5, 6, 7}, .prg_reg = {0, 1, 2, 3}};
        // A ROM with only two 8 KB banks has no bank 2, and the state check accepts only wrapped
        // values.
        regs.prg_reg[2] = wrap_bank(regs.prg_reg[2], prg_8k_last);
    }
    // The counter starts out counting CPU cycles, after a reset too.
    regs.irq_mode = 1;
    update_prg();
    update_chr();
}
