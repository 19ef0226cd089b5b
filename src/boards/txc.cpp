// TXC boards. Mappers 132, 172 and 173 load four registers at $4100 and apply them on a write to the ROM;
// mapper 189 is an MMC3 with a 32 KB PRG latch below $8000.

#include "boards/board.h"
#include "cartridge/mmc3.h"

namespace {

struct TxcRegisters {
    std::array<uint8_t, 4> reg;
};

TxcRegisters txc_registers;
auto& regs = txc_registers;

unsigned chr_bank(uint8_t value) {
    if (board_type != TXC_172) return regs.reg[2];
    const unsigned mixed = value ^ regs.reg[2];
    return bit(mixed, 4) << 1 | bit(mixed, 5);
}

void txc_cpu_write(uint16_t address, uint8_t value) {
    if (address >= 0x8000) {
        prg_map_32k(regs.reg[2] >> 2);
        chr_map_8k(chr_bank(value));
    } else if ((address & 0xFFFC) == 0x4100) {
        regs.reg[address & 3] = value;
    }
}

// The games check this answer as a copy protection.
uint8_t txc_cpu_read(uint16_t address, uint8_t value) {
    if (address != 0x4100) return value;
    return (regs.reg[2] ^ regs.reg[1]) | (board_type == TXC_173 ? 0x41 : 0x40);
}

int txc_save_state(StateIoMode mode, FILE* file) { return state_io(mode, file, regs.reg); }

void mapper189_cpu_write(uint16_t address, uint8_t value) {
    if (address >= 0x8000) {
        mmc3_cpu_write(address, value);
    } else if (address >= 0x4120) {
        prg_map_32k(value | value >> 4);
    }
}

}  // namespace

void txc_init() {
    if (board_type == TXC_MMC3) {
        mmc3_irq = {};
        mmc3_install(mapper189_cpu_write);
        if (machine_powering_on()) mmc3_regs.prg_mode = 2;
    } else {
        mapper_hooks.cpu_write = txc_cpu_write;
        mapper_hooks.cpu_read = txc_cpu_read;
        mapper_set_registers(bytes_of(regs), txc_save_state);
        if (machine_powering_on()) regs = {};
    }
    cart_info.hook_low_writes = 1;
    if (machine_powering_on()) prg_map_32k(0);
}
