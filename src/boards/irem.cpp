// Irem's boards: mappers 32, 65, 77 and 97.

#include "boards/glue.h"

namespace {

// Mapper 32: two 8 KB PRG registers, the first of which drives $8000 or $C000, and eight 1 KB CHR registers.

constexpr BoardVariant MAPPER32_FIXED_MIRRORING = 4;
constexpr GameQuirk MAPPER32_SINGLE_PAGE = 8;

struct Mapper32Registers {
    uint8_t prg_mode;  // the window that prg_reg0 drives: 0 or 2
    uint8_t prg_reg0;
};

Mapper32Registers mapper32_registers;

// The two windows are always set together: mode 0 puts prg_reg0 at $8000 and the second-last bank
// at $C000, and mode 2 swaps them, since 0 ^ 2 = 2 and 2 ^ 2 = 0.
void mapper32_update_prg() {
    prg_map_8k(mapper32_registers.prg_mode, mapper32_registers.prg_reg0);
    prg_map_8k(mapper32_registers.prg_mode ^ 2, prg_8k_second_last);
}

void mapper32_cpu_write(uint16_t address, uint8_t value) {
    switch (address & 0xF000) {
        case 0x8000:
            // Kept as well as mapped, because a later mode write has to move this bank to the
            // other window.
            mapper32_registers.prg_reg0 = value;
            mapper32_update_prg();
            break;
        case 0x9000:
            // With fixed mirroring bit 0 is ignored, but bit 1 still sets the PRG mode.
            if (cart_info.variant != MAPPER32_FIXED_MIRRORING) set_mirroring_horizontal_if(bit(value, 0));
            mapper32_registers.prg_mode = value & 2;
            mapper32_update_prg();
            break;
        case 0xA000: prg_map_8k(PRG_A000, value); break;
        case 0xB000: chr_map_1k(address & 7, value); break;
        default: break;
    }
}

int mapper32_save_state(StateIoMode mode, FILE* file) {
    auto& regs = mapper32_registers;
    // A mode of 1 or 3 would send mapper32_update_prg to the windows at $A000 and $E000.
    return state_io(mode, file, regs.prg_mode, regs.prg_reg0) || state_require(only_bits(regs.prg_mode, 2));
}

void mapper32_init() {
    install_board(mapper32_cpu_write);
    mapper_set_registers(bytes_of(mapper32_registers), mapper32_save_state);
    // Past this point is power-on state only. Any other init installs the hooks again and leaves
    // registers and banks alone.
    if (!machine_powering_on()) return;
    mapper32_registers = {};
    prg_map_8k(PRG_A000, prg_8k_last);
    if (cart_info.quirk == MAPPER32_SINGLE_PAGE) set_mirroring(MIRROR_SINGLE_PAGE0);
}

// Mapper 65: three 8 KB PRG registers, eight 1 KB CHR registers and a one-shot counter of CPU cycles.

struct Mapper65Registers {
    uint8_t irq_enable;  // 0 or 0x80
    uint16_t irq_counter;
    uint16_t irq_latch;
    // Set to 1 in the cycle in which the counter runs out, and handed to step_irq_delay from the
    // next cycle on.
    uint8_t irq_delay;
};

Mapper65Registers mapper65_registers;

void mapper65_write_control(uint16_t address, uint8_t value) {
    auto& regs = mapper65_registers;
    // Only the low three address bits are decoded, so the registers repeat every 8 bytes through
    // $9FFF.
    switch (address & 7) {
        case 1: set_mirroring_horizontal_if(bit(value, 7)); break;
        case 3:
            // Switching the counter on or off acknowledges the IRQ but does not reload the
            // counter.
            regs.irq_enable = value & 0x80;
            cpu_irq_clear(IRQ_MAPPER);
            break;
        case 4:
            // The latch reaches the counter only here, so a program writes both latch bytes first.
            // For 0x1234 it writes 0x12 to $9005, 0x34 to $9006, and then anything to $9004.
            regs.irq_counter = regs.irq_latch;
            cpu_irq_clear(IRQ_MAPPER);
            break;
        case 5: regs.irq_latch = (regs.irq_latch & 0x00FF) | value << 8; break;
        case 6: regs.irq_latch = (regs.irq_latch & 0xFF00) | value; break;
        default: break;
    }
}

void mapper65_cpu_write(uint16_t address, uint8_t value) {
    switch (address & 0xF000) {
        case 0x8000: prg_map_8k(PRG_8000, value); break;
        case 0x9000: mapper65_write_control(address, value); break;
        case 0xA000: prg_map_8k(PRG_A000, value); break;
        case 0xB000: chr_map_1k(address & 7, value); break;
        case 0xC000: prg_map_8k(PRG_C000, value); break;
        default: break;
    }
}

void mapper65_cpu_cycle() {
    auto& regs = mapper65_registers;
    // The delay goes first. After the count, it would already be stepped in the cycle that sets
    // it.
    step_irq_delay(regs.irq_delay);
    // A counter at 0 stands still instead of wrapping to 0xFFFF. Loaded with 3, it runs out in the
    // third enabled cycle.
    if (regs.irq_enable && regs.irq_counter != 0 && --regs.irq_counter == 0) {
        // This makes it one-shot: another IRQ takes a reload through $9004 and a new enable
        // through $9003.
        regs.irq_enable = 0;
        regs.irq_delay = 1;
    }
}

int mapper65_save_state(StateIoMode mode, FILE* file) {
    auto& regs = mapper65_registers;
    // The latch and the counter may hold any 16-bit value, so only the two flags are checked.
    return state_io(mode, file, regs.irq_enable, regs.irq_counter, regs.irq_latch, regs.irq_delay)
           || state_require(only_bits(regs.irq_enable, 0x80) && regs.irq_delay <= 1);
}

void mapper65_init() {
    install_board(mapper65_cpu_write);
    mapper_hooks.cpu_cycle = mapper65_cpu_cycle;
    mapper_set_registers(bytes_of(mapper65_registers), mapper65_save_state);
    if (machine_powering_on()) mapper65_registers = {};
}

// Mapper 77: one latch for 32 KB of PRG and the 2 KB of CHR ROM at $0000; $0800-$1FFF is RAM.

std::array<std::array<uint8_t, KB>, 6> mapper77_chr_ram;

void mapper77_attach_chr_ram() {
    if (mapper_state.chr_is_ram) return;  // an image without CHR ROM has RAM in those windows already
    // Six windows of 1 KB, from $0800 up to $1FFF, each get their own array.
    for (unsigned i = 0; i < mapper77_chr_ram.size(); ++i) chr_map_ram(CHR_0800 + i, mapper77_chr_ram[i]);
}

void mapper77_cpu_write(uint16_t address, uint8_t value) {
    // Both bank numbers come from the value after the bus conflict. A result of 0x21 selects PRG
    // bank 1 and CHR bank 2.
    value = with_bus_conflict(address, value);
    prg_map_32k(value & 15);
    chr_map_2k(CHR_0000, value >> 4);
}

void mapper77_chr_write(uint16_t address, uint8_t value) {
    // Writes below $0800 are dropped, since that window belongs to the switched CHR bank.
    if (address >= 0x0800) chr_byte(address) = value;
}

int mapper77_save_state(StateIoMode mode, FILE* file) {
    // A load points the windows at the array again. The latch has no variable here, so the RAM is
    // all that this function stores.
    if (mode == STATE_IO_LOAD) mapper77_attach_chr_ram();
    return state_io(mode, file, mapper77_chr_ram);
}

void mapper77_init() {
    install_board(mapper77_cpu_write, PRG_32K);
    mapper_hooks.chr_write = mapper77_chr_write;
    mapper_set_registers(bytes_of(mapper77_chr_ram), mapper77_save_state);
    // The RAM is cleared at power-on only, but its windows are attached at every init.
    if (machine_powering_on()) mapper77_chr_ram = {};
    mapper77_attach_chr_ram();
}

// Mapper 97: the last 16 KB are fixed at $8000, and one latch switches $C000 and the mirroring.

void mapper97_cpu_write(uint16_t address, uint8_t value) {
    value = with_bus_conflict(address, value);
    // Bit 7 works inverted: clear means horizontal.
    set_mirroring_horizontal_if(!bit(value, 7));
    prg_map_16k(PRG_C000, value);
}

void mapper97_init() {
    install_board(mapper97_cpu_write);
    prg_map_16k(PRG_8000, prg_16k_last);
    // The processor fetches its reset vector from $FFFC, which lies in the switchable half on this
    // board. At power-on it therefore comes from bank 0, not from the fixed last bank.
    if (machine_powering_on()) prg_map_16k(PRG_C000, 0);
}

}  // namespace

void irem_init() {
    switch (static_cast<IremType>(board_type)) {
        case IREM_MAPPER32: mapper32_init(); break;
        case IREM_MAPPER65: mapper65_init(); break;
        case IREM_MAPPER77: mapper77_init(); break;
        case IREM_MAPPER97: mapper97_init(); break;
    }
}
