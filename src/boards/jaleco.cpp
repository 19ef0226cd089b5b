// Jaleco's boards: the controller of mapper 18, and the latches of mappers 72, 78, 86, 87, 92 and 140.

#include "boards/glue.h"

namespace {

// Mapper 18: every register is loaded by nibbles, and the cycle counter is 4, 8, 12 or 16 bits wide.

constexpr GameQuirk MAPPER18_LAST_BATTERY_QUIRK = 1;
constexpr uint8_t NO_IRQ_PENDING = 255;

struct Mapper18Registers {
    // Kept because a write brings only half of a bank number, and the other half must come from
    // here.
    std::array<uint8_t, 8> chr_bank;
    uint8_t irq_enable;
    uint16_t irq_mask;  // the bits of the counter that must reach 0
    uint16_t irq_latch;
    uint16_t irq_counter;
    uint8_t irq_delay;  // 1 or NO_IRQ_PENDING
};

Mapper18Registers mapper18_registers;
auto& regs = mapper18_registers;

// The narrowest width wins when several bits are set: 0x0C gives 4 bits, 0x06 gives 8, and 0x02
// gives 12. With none of the three bits set, all 16 count.
constexpr uint16_t mapper18_counter_mask(uint8_t control) {
    if (bit(control, 3)) return 0x000F;
    if (bit(control, 2)) return 0x00FF;
    return bit(control, 1) ? 0x0FFF : 0xFFFF;
}

void mapper18_write_control(uint16_t address, uint8_t value) {
    constexpr std::array layouts{MIRROR_HORIZONTAL, MIRROR_VERTICAL, MIRROR_SINGLE_PAGE0,
                                 MIRROR_SINGLE_PAGE0};
    switch (address) {
        case 0x9002:
            // Only the exact value 3 does anything here: it opens the RAM for both reads and
            // writes, and no other value closes it.
            if (value == 3) cpu.prg_ram_readable = cpu.prg_ram_writable = 1;
            break;
        case 0xF000:
            // Writes to the latch do not touch a running count. The counter takes them over only
            // here.
            regs.irq_counter = regs.irq_latch;
            cpu_irq_clear(IRQ_MAPPER);
            break;
        case 0xF001:
            regs.irq_enable = bit(value, 0);
            regs.irq_mask = mapper18_counter_mask(value);
            cpu_irq_clear(IRQ_MAPPER);
            break;
        case 0xF002: set_mirroring(layouts[value & 3]); break;
        default: break;
    }
}

void mapper18_cpu_write(uint16_t address, uint8_t value) {
    // What remains is the top address digit and the low two bits, so $8004 or $8010 does nothing.
    if (address & 0x0FFC) return;  // the registers have no mirrors

    // The bank registers are pairs of addresses, low nibble first: $8000, $8002, $9000, ... $D002.
    const unsigned pair = ((address >> 12) & 7) * 2 + bit(address, 1);
    if (address <= 0x9001) {
        // Each half takes effect at once, so between two writes a mixed bank is mapped. Bank 0x05
        // becomes 0x15 when 1 is written to the high nibble.
        prg_map_8k(pair, with_nibble(mapper_state.prg_bank[pair], bit(address, 0), value));
    } else if (address_in(address, 0xA000, 0xD003)) {
        chr_load_nibble(regs.chr_bank, pair - 4, bit(address, 0), value);
    } else if (address_in(address, 0xE000, 0xE003)) {
        // $E000 holds the lowest nibble: 4, 3, 2 and 1 written to $E000-$E003 make 0x1234.
        regs.irq_latch = with_nibble(regs.irq_latch, address & 3, value);
    } else {
        mapper18_write_control(address, value);
    }
}

void mapper18_cpu_cycle() {
    // Disabling freezes everything, an IRQ that is already pending included.
    if (!regs.irq_enable) return;
    // Tested before the count, so an IRQ is raised in the enabled cycle after the one in which the
    // counter ran out.
    if (regs.irq_delay != NO_IRQ_PENDING) {
        regs.irq_delay = NO_IRQ_PENDING;
        cpu_irq_raise(IRQ_MAPPER);
        cpu_irq.delay = 1;
    }
    // Counting stops once the masked bits are 0, and the bits above the mask never change, because
    // a nonzero low part needs no borrow. With mask 0x000F, 0x1232 goes to 0x1231 and then 0x1230,
    // where the IRQ becomes pending and the counter stays.
    if ((regs.irq_counter & regs.irq_mask) && !(--regs.irq_counter & regs.irq_mask)) regs.irq_delay = 1;
}

int mapper18_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, regs.chr_bank, regs.irq_enable, regs.irq_mask, regs.irq_latch,
                    regs.irq_counter, regs.irq_delay)
           || state_require(all_at_most(regs.chr_bank, chr_1k_last) && regs.irq_enable <= 1
                            && is_one_of(regs.irq_mask, {0x000F, 0x00FF, 0x0FFF, 0xFFFF})
                            && is_one_of(regs.irq_delay, {1, NO_IRQ_PENDING}));
}

void mapper18_init() {
    install_board(mapper18_cpu_write);
    mapper_hooks.cpu_cycle = mapper18_cpu_cycle;
    mapper_set_registers(bytes_of(regs), mapper18_save_state);
    if (machine_powering_on()) regs = {.chr_bank = {0, 1, 2, 3, 4, 5, 6, 7}};
    // The counter is set up again at every init, not just at power-on. The delay needs it most:
    // the 0 from cleared registers would raise an IRQ in the first enabled cycle.
    regs.irq_mask = 0xFFFF;
    regs.irq_latch = regs.irq_counter = 0;
    regs.irq_delay = NO_IRQ_PENDING;
    if (cart_info.quirk <= MAPPER18_LAST_BATTERY_QUIRK) cart_info.prg_ram_pages = cart_info.battery_pages = 1;
}

// Mappers 72 and 92: one bank number, which bit 7 strobes into the PRG latch and bit 6 into the CHR latch.
void write_strobed_latches(unsigned prg_window, uint8_t value) {
    // The strobes are independent: 0xC5 loads bank 5 into both latches, 0x85 into PRG alone, and
    // 0x05 changes nothing.
    if (bit(value, 7)) prg_map_16k(prg_window, value & 15);
    if (bit(value, 6)) chr_map_8k(value & 15);
}

void mapper72_cpu_write(uint16_t address, uint8_t value) {
    write_strobed_latches(PRG_8000, with_bus_conflict(address, value));
}

void mapper92_cpu_write(uint16_t address, uint8_t value) {
    write_strobed_latches(PRG_C000, with_bus_conflict(address, value));
}

// Mapper 78: CCCC MPPP. Two boards share the number, and differ in what M switches.
constexpr BoardVariant MAPPER78_TWO_SCREENS = 9;

void mapper78_cpu_write(uint16_t address, uint8_t value) {
    value = with_bus_conflict(address, value);
    prg_map_16k(PRG_8000, value & 7);
    chr_map_8k(value >> 4);
    // With two screens, a clear M means horizontal and a set M vertical. On the other board M
    // picks the single page that is shown.
    if (cart_info.variant == MAPPER78_TWO_SCREENS) {
        set_mirroring_horizontal_if(!bit(value, 3));
    } else {
        set_mirroring_single_page(bit(value, 3));
    }
}

// Mapper 86: .CPP ..CC
void mapper86_cpu_write(uint16_t address, uint8_t value) {
    if (!address_in(address, 0x6000, 0x6FFF)) return;
    prg_map_32k((value >> 4) & 3);
    // Bit 6 becomes the top bit of the CHR bank: 0x51 selects PRG bank 1 and CHR bank 5.
    chr_map_8k(bit(value, 6) << 2 | (value & 3));
}

// Mapper 87: two CHR bits, crossed.
void mapper87_cpu_write(uint16_t address, uint8_t value) {
    // The crossing swaps banks 1 and 2: a value of 1 selects bank 2, and 2 selects bank 1. Banks 0
    // and 3 stay the same.
    if (address_in(address, 0x6000, 0x7FFF)) chr_map_8k(bit(value, 0) << 1 | bit(value, 1));
}

// Mapper 140: ..PP CCCC
void mapper140_cpu_write(uint16_t address, uint8_t value) {
    // The hook for low writes is not limited to this register, so other addresses are turned away
    // here.
    if (!address_in(address, 0x6000, 0x7FFF)) return;
    prg_map_32k((value >> 4) & 3);
    chr_map_8k(value & 15);
}

}  // namespace

void jaleco_init() {
    // LOW_WRITES goes to the boards whose latch sits at $6000. PRG_32K goes to the two of them
    // that switch PRG, while mapper 87 has CHR bits alone.
    switch (static_cast<JalecoType>(board_type)) {
        case JALECO_MAPPER18: mapper18_init(); break;
        case JALECO_MAPPER72: install_board(mapper72_cpu_write); break;
        case JALECO_MAPPER78: install_board(mapper78_cpu_write); break;
        case JALECO_MAPPER86: install_board(mapper86_cpu_write, LOW_WRITES | PRG_32K); break;
        case JALECO_MAPPER87: install_board(mapper87_cpu_write, LOW_WRITES); break;
        case JALECO_MAPPER92: install_board(mapper92_cpu_write); break;
        case JALECO_MAPPER140: install_board(mapper140_cpu_write, LOW_WRITES | PRG_32K); break;
    }
}
