// Sachen's boards: two register files behind an index at $4100 and data at $4101, and seven latches.

#include <string_view>

#include "boards/glue.h"

namespace {

void set_sachen_mirroring(unsigned value) {
    constexpr std::array layouts{MIRROR_VERTICAL, MIRROR_HORIZONTAL, MIRROR_FIRST_PAGE0_REST_PAGE1,
                                 MIRROR_SINGLE_PAGE0};
    set_mirroring(layouts[value & 3]);
}

// The 8259 (mappers 137, 138, 139 and 141). The boards differ in how its CHR outputs are wired.

// Registers 0-3 hold three bits of one CHR bank each.
enum Sachen8259Register : uint8_t { REG_CHR_HIGH = 4, REG_PRG, REG_CHR_EXTRA, REG_MODE };

struct Sachen8259Registers {
    uint8_t index;
    std::array<uint8_t, 8> reg;
};

Sachen8259Registers sachen8259_registers;

// Register 0 then drives all of CHR, and the mirroring is vertical.
bool sachen8259_simple_mode() { return bit(sachen8259_registers.reg[REG_MODE], 0); }

// Four 2 KB banks. The chip's outputs start `shift` bits up, over that many lines of the PPU's address.
void sachen8259_map_2k_banks(unsigned shift) {
    const auto& reg = sachen8259_registers.reg;
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned bank = (reg[REG_CHR_HIGH] & 7) << 3 | (reg[sachen8259_simple_mode() ? 0 : i] & 7);
        chr_map_2k(2 * i, bank << shift | (i & ((1U << shift) - 1)));
    }
}

// Four 1 KB banks; $1000-$1FFF is fixed.
void sachen8259_map_1k_banks() {
    const auto& reg = sachen8259_registers.reg;
    const uint8_t high = reg[REG_CHR_HIGH];
    chr_map_1k(CHR_0000, reg[0] & 7);
    chr_map_1k(CHR_0400, bit(high, 0) << 4 | (reg[1] & 7));
    chr_map_1k(CHR_0800, bit(high, 1) << 4 | (reg[2] & 7));
    chr_map_1k(CHR_0C00, bit(high, 2) << 4 | bit(reg[REG_CHR_EXTRA], 0) << 3 | (reg[3] & 7));
}

void sachen8259_update_chr() {
    if (mapper_state.chr_is_ram) return;
    switch (board_type) {
        case SACHEN_MAPPER138: sachen8259_map_2k_banks(0); break;
        case SACHEN_MAPPER141: sachen8259_map_2k_banks(1); break;
        case SACHEN_MAPPER139: sachen8259_map_2k_banks(2); break;
        default: sachen8259_map_1k_banks();
    }
}

void sachen8259_cpu_write(uint16_t address, uint8_t value) {
    auto& regs = sachen8259_registers;
    if ((address & 0xC101) == 0x4100) regs.index = value;
    if ((address & 0xC101) != 0x4101) return;
    regs.reg[regs.index & 7] = value;
    switch (regs.index & 7) {
        case REG_PRG: prg_map_32k(value); break;
        case REG_MODE: set_sachen_mirroring(sachen8259_simple_mode() ? 0 : value >> 1); break;
        default: sachen8259_update_chr();
    }
}

int sachen8259_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, sachen8259_registers.index, sachen8259_registers.reg);
}

void sachen8259_init() {
    install_board(sachen8259_cpu_write, LOW_WRITES | PRG_32K);
    mapper_set_registers(bytes_of(sachen8259_registers), sachen8259_save_state);
    if (machine_powering_on()) sachen8259_registers = {};
    if (board_type == SACHEN_MAPPER137 && !mapper_state.chr_is_ram) chr_map_4k(CHR_1000, chr_4k_last);
}

// Mappers 150 and 243: one chip in two wirings, which spread the 8 KB CHR bank over three registers.

struct Mapper150Registers {
    uint8_t index;
    uint8_t chr_bank;
};

Mapper150Registers mapper150_registers;

// Latches the index, and tells whether the write is to the data register.
bool mapper150_decode(uint16_t address, uint8_t value) {
    if (!selects_4100(address)) return false;
    if (!bit(address, 0)) mapper150_registers.index = value & 7;
    return bit(address, 0);
}

void mapper150_load_chr_bits(unsigned bits, unsigned mask) {
    uint8_t& bank = mapper150_registers.chr_bank;
    bank = wrap_bank((bank & ~mask) | (bits & mask), chr_8k_last);
    chr_map_8k(bank);
}

void mapper150_cpu_write(uint16_t address, uint8_t value) {
    if (!mapper150_decode(address, value)) return;
    switch (mapper150_registers.index) {
        case 2:
            mapper150_load_chr_bits(value << 3, 0b1000);
            prg_map_32k(value & 1);
            break;
        case 4: mapper150_load_chr_bits(value << 2, 0b0100); break;
        case 5: prg_map_32k(value & 7); break;
        case 6: mapper150_load_chr_bits(value, 0b0011); break;
        case 7: set_sachen_mirroring(value >> 1); break;
        default: break;
    }
}

void mapper243_cpu_write(uint16_t address, uint8_t value) {
    if (!mapper150_decode(address, value)) return;
    switch (mapper150_registers.index) {
        case 0:
            prg_map_32k(0);
            mapper150_load_chr_bits(3, 0b1111);
            break;
        case 2: mapper150_load_chr_bits(value << 3, 0b1000); break;
        case 4: mapper150_load_chr_bits(value, 0b0001); break;
        case 5: prg_map_32k(value & 1); break;
        case 6: mapper150_load_chr_bits(value << 1, 0b0110); break;
        case 7: set_sachen_mirroring(value); break;
        default: break;
    }
}

int mapper150_save_state(StateIoMode mode, FILE* file) {
    auto& regs = mapper150_registers;
    return state_io(mode, file, regs.index, regs.chr_bank)
           || state_require(regs.index <= 7 && regs.chr_bank <= 15 && regs.chr_bank <= chr_8k_last);
}

// Two images have to be told apart by their CHR ROM, which the game database does not look at.
void mapper150_correct_wiring() {
    const std::string_view digest = cart_info.chr_sha1_hex.data();
    if (digest == "5066c2d12ff2ac45ef395d3a4353e897fce19f78") {
        cart_info.mapper = 150;
        board_type = SACHEN_MAPPER150;
    } else if (digest == "c6bf926ed14c21f1a5b64fbccf3288005ff54be5") {
        cart_info.mapper = 243;
        board_type = SACHEN_MAPPER243;
    }
}

void mapper150_init() {
    mapper150_correct_wiring();
    install_board(board_type == SACHEN_MAPPER150 ? mapper150_cpu_write : mapper243_cpu_write,
                  LOW_WRITES | PRG_32K);
    mapper_set_registers(bytes_of(mapper150_registers), mapper150_save_state);
    if (machine_powering_on()) mapper150_registers = {};
}

// Mapper 136: a CHR latch that adds 3 to its low nibble, and that the game reads back as protection.

uint8_t mapper136_register;

void mapper136_cpu_write(uint16_t address, uint8_t value) {
    if (!address_in(address, 0x4100, 0x7FFF) || (address & 3) != 2) return;
    mapper136_register = (value & 0x30) | ((value + 3) & 15);
    chr_map_8k(mapper136_register);
}

uint8_t mapper136_cpu_read(uint16_t address, uint8_t value) {
    return address_in(address, 0x4100, 0x5FFF) && (address & 3) == 0 ? mapper136_register | 0x40 : value;
}

int mapper136_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, mapper136_register) || state_require(mapper136_register <= 0x3F);
}

void mapper136_init() {
    install_board(mapper136_cpu_write, LOW_WRITES);
    mapper_hooks.cpu_read = mapper136_cpu_read;
    mapper_set_registers(bytes_of(mapper136_register), mapper136_save_state);
    if (machine_powering_on()) mapper136_register = 0;
}

// Mapper 143: no banks, only a protection read that answers with the low address lines, inverted.
uint8_t mapper143_cpu_read(uint16_t address, uint8_t value) {
    return selects_4100(address) ? (value & 0xC0) | (~address & 0x3F) : value;
}

// Mapper 133: .... .PCC
void mapper133_cpu_write(uint16_t address, uint8_t value) {
    if (!address_in(address, 0x4100, 0x5FFF)) return;
    prg_map_32k(value >> 2);
    chr_map_8k(value);
}

// Mapper 145: C... ....
void mapper145_cpu_write(uint16_t address, uint8_t value) {
    if (selects_4100(address)) chr_map_8k(bit(value, 7));
}

// Mapper 147: PCCC CP..
void mapper147_cpu_write(uint16_t address, uint8_t value) {
    if (address < 0x4100 || (address & 3) != 2) return;
    prg_map_32k(bit(value, 7) << 1 | bit(value, 2));
    chr_map_8k(value >> 3);
}

// Mapper 148: .... PCCC
void mapper148_cpu_write(uint16_t address, uint8_t value) {
    value = with_bus_conflict(address, value);
    prg_map_32k(value >> 3);
    chr_map_8k(value);
}

// Mapper 149: C... ....
void mapper149_cpu_write(uint16_t /*address*/, uint8_t value) { chr_map_8k(bit(value, 7)); }

}  // namespace

void sachen_init() {
    switch (static_cast<SachenType>(board_type)) {
        case SACHEN_MAPPER137:
        case SACHEN_MAPPER138:
        case SACHEN_MAPPER139:
        case SACHEN_MAPPER141: sachen8259_init(); break;
        case SACHEN_MAPPER150:
        case SACHEN_MAPPER243: mapper150_init(); break;
        case SACHEN_MAPPER136: mapper136_init(); break;
        case SACHEN_MAPPER143: mapper_hooks.cpu_read = mapper143_cpu_read; break;
        case SACHEN_MAPPER133: install_board(mapper133_cpu_write, LOW_WRITES); break;
        case SACHEN_MAPPER145: install_board(mapper145_cpu_write, LOW_WRITES); break;
        case SACHEN_MAPPER147: install_board(mapper147_cpu_write, LOW_WRITES | PRG_32K); break;
        case SACHEN_MAPPER148: install_board(mapper148_cpu_write, PRG_32K); break;
        case SACHEN_MAPPER149: install_board(mapper149_cpu_write); break;
    }
}
