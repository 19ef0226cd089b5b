// VRC3 (mapper 73): one 16 KB PRG window, PRG RAM, and an IRQ counter of CPU cycles, 16 or 8 bits wide.

#include "boards/vrc.h"

namespace {

struct Vrc3Registers {
    uint8_t enabled;  // 2 from the control register, or 1 from an acknowledge
    uint16_t latch;
    uint8_t eight_bit_mode;
    uint8_t enable_after_ack;
    uint16_t mask;  // the bits of the counter that must overflow
    uint16_t counter;
};

Vrc3Registers vrc3_registers;
auto& regs = vrc3_registers;

uint16_t counter_mask() { return regs.eight_bit_mode ? 0x00FF : 0xFFFF; }

void write_control(uint8_t value) {
    regs.enable_after_ack = value & 1;
    regs.enabled = value & 2;
    regs.eight_bit_mode = value & 4;
    regs.mask = counter_mask();
    if (regs.enabled) regs.counter = regs.latch;
    cpu_irq_clear(IRQ_MAPPER);
}

void vrc3_cpu_write(uint16_t address, uint8_t value) {
    switch (address & 0xF000) {
        case 0x8000:
        case 0x9000:
        case 0xA000:
        // Page $8000 loads nibble 0 and page $B000 nibble 3. With the latch at 0x1234, writing 0xA
        // to $9000 gives 0x12A4.
        case 0xB000: regs.latch = with_nibble(regs.latch, (address >> 12) & 3, value); break;
        case 0xC000: write_control(value); break;
        case 0xD000:
            // Unlike a control write, an acknowledge leaves the counter where it is, so counting
            // goes on without a reload.
            regs.enabled = regs.enable_after_ack;
            cpu_irq_clear(IRQ_MAPPER);
            break;
        case 0xF000: prg_map_16k(PRG_8000, value & 0x0F); break;
        default: break;
    }
}

void vrc3_cpu_cycle() {
    // All 16 bits advance in either mode, and the mask only picks the bits tested for zero. In
    // 8-bit mode 0x12FF steps to 0x1300, whose low byte is 0, so it fires; the reload then
    // overwrites the carry into the high byte.
    if (!regs.enabled || (++regs.counter & regs.mask) != 0) return;
    regs.counter = regs.latch;
    vrc_raise_late_irq();
}

int vrc3_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, regs.enabled, regs.latch, regs.eight_bit_mode, regs.enable_after_ack,
                    regs.mask, regs.counter)
           || state_require(regs.enabled <= 2 && only_bits(regs.eight_bit_mode, 4)
                            && regs.enable_after_ack <= 1 && regs.mask == counter_mask());
}

}  // namespace

void vrc3_init() {
    mapper_hooks.cpu_write = vrc3_cpu_write;
    mapper_hooks.cpu_cycle = vrc3_cpu_cycle;
    mapper_set_registers(bytes_of(regs), vrc3_save_state);
    // The mask has to agree with a mode of 0, or the check in vrc3_save_state would refuse the
    // state.
    regs = {.mask = 0xFFFF};
    cart_info.prg_ram_pages = 1;
}
