// Taito TC0190 and TC0690 (mapper 33), X1-005 (80) and X1-017 (82).

#include "boards/board.h"
#include "cartridge/mmc3.h"

namespace {

// All four chips have six CHR registers: two banks of 2 KB for one pattern table, four of 1 KB for the other.
void map_chr_register(unsigned reg, unsigned bank, bool tables_swapped = false) {
    if (reg < 2) {
        chr_map_2k((tables_swapped ? CHR_1000 : CHR_0000) + 2 * reg, bank);
    } else {
        chr_map_1k((tables_swapped ? CHR_0000 : CHR_1000) + reg - 2, bank);
    }
}

// TC0190, and TC0690, which moves the mirroring bit and adds a scanline counter like the MMC3's.

constexpr BoardVariant TC0690 = 3;

constexpr uint16_t tc_register(uint16_t address) { return address & 0xF003; }

void write_bank_register(uint16_t address, uint8_t value) {
    const unsigned index = address & 3;
    switch (tc_register(address)) {
        case 0x8000:
        case 0x8001: prg_map_8k(index, value & 0x3F); break;
        case 0x8002:
        case 0x8003: map_chr_register(index - 2, value); break;
        case 0xA000:
        case 0xA001:
        case 0xA002:
        case 0xA003: map_chr_register(index + 2, value); break;
        default: break;
    }
}

void tc0190_cpu_write(uint16_t address, uint8_t value) {
    if (tc_register(address) == 0x8000) set_mirroring_horizontal_if(bit(value, 6));
    write_bank_register(address, value);
}

void tc0690_cpu_write(uint16_t address, uint8_t value) {
    switch (tc_register(address)) {
        case 0xC000: mmc3_cpu_write(MMC3_IRQ_LATCH, 256 - value); break;  // this counter counts up
        case 0xC001: mmc3_cpu_write(MMC3_IRQ_RELOAD, value); break;
        case 0xC002: mmc3_cpu_write(MMC3_IRQ_ENABLE, value); break;
        case 0xC003: mmc3_cpu_write(MMC3_IRQ_DISABLE, value); break;
        case 0xE000: set_mirroring_horizontal_if(bit(value, 6)); break;
        default: write_bank_register(address, value);
    }
}

void tc0690_init() {
    mapper_hooks.cpu_write = tc0690_cpu_write;
    mmc3_install_counter();
    mmc3_irq.delay_threshold = 4;
    if (machine_powering_on()) set_mirroring(MIRROR_VERTICAL);
}

// X1-005: registers at $7EF0-$7EFF, and 128 bytes of RAM of its own, twice over, at $7F00-$7FFF.

constexpr uint8_t X1005_RAM_KEY = 0xA3;
constexpr GameQuirk X1005_NO_BATTERY = 101;

struct X1005Registers {
    std::array<uint8_t, 128> ram;
    uint8_t ram_enable;
};

X1005Registers x1005_registers;

void x1005_write_register(unsigned reg, uint8_t value) {
    const bool single_screen = board_type == X1005_SINGLE_SCREEN;
    if (reg < 6) {
        if (single_screen) set_mirroring_single_page(bit(value, 7));
        map_chr_register(reg, reg < 2 ? value >> 1 : value);
    } else if (reg < 8) {
        if (!single_screen) set_mirroring_horizontal_if(!bit(value, 0));
    } else if (reg < 10) {
        x1005_registers.ram_enable = value;
    } else {
        prg_map_8k((reg - 10) / 2, value);
    }
}

void x1005_cpu_write(uint16_t address, uint8_t value) {
    auto& regs = x1005_registers;
    if ((address & 0xFFF0) == 0x7EF0) {
        x1005_write_register(address & 15, value);
    } else if ((address & 0xFF00) == 0x7F00 && regs.ram_enable == X1005_RAM_KEY) {
        regs.ram[address & 0x7F] = value;
    }
}

uint8_t x1005_cpu_read(uint16_t address, uint8_t value) {
    const auto& regs = x1005_registers;
    if (address >= 0x7F00) return regs.ram_enable == X1005_RAM_KEY ? regs.ram[address & 0x7F] : 0x7F;
    return (address & 0xFFFE) == 0x7EF8 ? regs.ram_enable : value;
}

int x1005_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, x1005_registers.ram, x1005_registers.ram_enable);
}

// A short file fills what it holds; a failed write shows in the stream's error flag.
void x1005_battery_file(BatteryFileMode mode, FILE* file) {
    if (file == nullptr) return;
    auto& ram = x1005_registers.ram;
    [[maybe_unused]] const size_t count = mode == BATTERY_SAVE ? fwrite(ram.data(), 1, ram.size(), file)
                                                               : fread(ram.data(), 1, ram.size(), file);
}

void x1005_init() {
    mapper_hooks.cpu_write = x1005_cpu_write;
    mapper_hooks.cpu_read = x1005_cpu_read;
    mapper_hooks.battery_file = x1005_battery_file;
    mapper_set_registers(bytes_of(x1005_registers), x1005_save_state);
    cart_info.hook_low_writes = 1;
    cart_info.battery_pages = cart_info.quirk == X1005_NO_BATTERY ? 0 : 1;
    if (machine_reset_kind == RESET_NEW_CARTRIDGE) x1005_registers.ram = {};
    if (machine_powering_on()) {
        x1005_registers.ram_enable = 0;
        set_mirroring(board_type == X1005_SINGLE_SCREEN ? MIRROR_SINGLE_PAGE0 : MIRROR_HORIZONTAL);
    }
}

// X1-017: registers at $7EF0-$7EFC, of which one can swap the pattern tables.

struct X1017Registers {
    std::array<uint8_t, 6> chr_bank;
    uint8_t control;  // bit 0: vertical mirroring; bit 1: tables swapped
};

X1017Registers x1017_registers;

void x1017_update_chr(unsigned reg) {
    map_chr_register(reg, x1017_registers.chr_bank[reg], bit(x1017_registers.control, 1));
}

void x1017_cpu_write(uint16_t address, uint8_t value) {
    if ((address & 0xFFF0) != 0x7EF0) return;
    auto& regs = x1017_registers;
    const unsigned reg = address & 15;
    if (reg < 6) {
        regs.chr_bank[reg] = reg < 2 ? wrap_bank(value >> 1, chr_2k_last) : wrap_bank(value, chr_1k_last);
        x1017_update_chr(reg);
    } else if (reg == 6) {
        regs.control = value;
        set_mirroring_horizontal_if(!bit(value, 0));
        for (unsigned i = 0; i < regs.chr_bank.size(); i++) x1017_update_chr(i);
    } else if (reg >= 10 && reg <= 12) {
        prg_map_8k(reg - 10, value >> 2);
    }
}

int x1017_save_state(StateIoMode mode, FILE* file) {
    auto& regs = x1017_registers;
    return state_io(mode, file, regs.chr_bank, regs.control)
           || state_require(
               all_at_most(regs.chr_bank, chr_1k_last)
               && all_at_most(std::span(regs.chr_bank).first(2), std::min<unsigned>(chr_2k_last, 127)));
}

void x1017_init() {
    mapper_hooks.cpu_write = x1017_cpu_write;
    mapper_set_registers(bytes_of(x1017_registers), x1017_save_state);
    cart_info.hook_low_writes = 1;
    cart_info.prg_ram_pages = cart_info.battery_pages = 1;
    if (machine_reset_kind == RESET_NEW_CARTRIDGE) x1017_registers = {};
}

}  // namespace

void taito_init() {
    if (board_type == X1017) {
        x1017_init();
    } else if (board_type != TC0190) {
        x1005_init();
    } else if (cart_info.variant == TC0690) {
        tc0690_init();
    } else {
        mapper_hooks.cpu_write = tc0190_cpu_write;
    }
}
