// Boards made of a latch or two. A diagram gives the bits written, 7 to 0: P for the PRG bank, C for the
// CHR bank, M for the mirroring.

#include "boards/glue.h"

namespace {

// CNROM (mappers 3 and 185): 8 KB of CHR. On a protected board the two low bits are a key instead, and the
// CHR ROM answers only while it is the right one.

constexpr BoardVariant MAPPER185_FIRST_PROTECTED = 4;
constexpr std::array<uint8_t, 4> mapper185_expected{3, 1, 2, 0};  // by variant, from that one
constexpr uint8_t MAPPER185_KEY_BITS = 3;

uint8_t mapper185_chr_disabled;

bool mapper185_is_protected() { return is_one_of(cart_info.variant, {4, 5, 6, 7}); }

void mapper3_cpu_write(uint16_t address, uint8_t value) {
    if (board_type == CNROM_MAPPER185) value = with_bus_conflict(address, value);
    if (mapper185_is_protected()) {
        const uint8_t key = mapper185_expected[cart_info.variant - MAPPER185_FIRST_PROTECTED];
        mapper185_chr_disabled = (value & MAPPER185_KEY_BITS) != key;
        value &= ~MAPPER185_KEY_BITS;
    }
    chr_map_8k(value);
}

uint8_t mapper185_chr_read(uint16_t address) { return mapper185_chr_disabled ? 0xFF : chr_byte(address); }

int mapper185_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, mapper185_chr_disabled) || state_require(mapper185_chr_disabled <= 1);
}

// AxROM (mapper 7): ...M PPPP
constexpr BoardVariant MAPPER7_BUS_CONFLICT = 2;

void mapper7_cpu_write(uint16_t address, uint8_t value) {
    if (cart_info.variant == MAPPER7_BUS_CONFLICT) value = with_bus_conflict(address, value);
    prg_map_32k(value & 15);
    set_mirroring_single_page(!bit(value, 4));
}

// Color Dreams (mapper 11): CCCC ..PP
constexpr BoardVariant MAPPER11_NO_BUS_CONFLICT = 2;

void mapper11_cpu_write(uint16_t address, uint8_t value) {
    if (cart_info.variant != MAPPER11_NO_BUS_CONFLICT) value = with_bus_conflict(address, value);
    prg_map_32k(value & 3);
    chr_map_8k(value >> 4);
}

// Mapper 144: the same, with a resistor that lets the ROM alone decide bit 0.
void mapper144_cpu_write(uint16_t address, uint8_t value) {
    value = with_bus_conflict(address, value | 1);
    prg_map_32k(value & 3);
    chr_map_8k(value >> 4);
}

// CPROM (mapper 13): 16 KB of CHR RAM, of which any 4 KB show at $1000.
void mapper13_cpu_write(uint16_t address, uint8_t value) {
    chr_map_4k(CHR_1000, with_bus_conflict(address, value) & 3);
}

// Mapper 34 is BNROM, with or without its bus conflict, or a board with three registers at the end of RAM.
enum Mapper34Variant : BoardVariant { MAPPER34_AT_7FFD = 2, MAPPER34_NO_BUS_CONFLICT = 3 };

void mapper34_cpu_write(uint16_t address, uint8_t value) {
    prg_map_32k(with_bus_conflict(address, value) & 15);
}

void mapper34_cpu_write_no_conflict(uint16_t /*address*/, uint8_t value) { prg_map_32k(value & 0x3F); }

void mapper34_cpu_write_7ffd(uint16_t address, uint8_t value) {
    if (address == 0x7FFD) prg_map_32k(value & 3);
    if (address == 0x7FFE) chr_map_4k(CHR_0000, value & 15);
    if (address == 0x7FFF) chr_map_4k(CHR_1000, value & 15);
}

// Mapper 38: .... CCPP
void mapper38_cpu_write(uint16_t address, uint8_t value) {
    if (address >= 0x8000) return;
    prg_map_32k(value & 3);
    chr_map_8k(value >> 2);
}

// Mapper 41, a multicart: the outer latch takes the address, and only games in the upper half of the PRG
// ROM can reach the inner one, which holds the low CHR bits.
uint8_t mapper41_outer;

void mapper41_cpu_write(uint16_t address, uint8_t value) {
    if (address_in(address, 0x6000, 0x67FF)) {
        mapper41_outer = address & 0xFF;
        prg_map_32k(mapper41_outer & 7);
        set_mirroring_horizontal_if(bit(mapper41_outer, 4));
    } else if (address >= 0x8000 && bit(mapper41_outer, 2)) {
        chr_map_8k(((mapper41_outer >> 1) & 0x0C) | (value & 3));
    }
}

// Files of the first version lack the outer latch.
int mapper41_save_state(StateIoMode mode, FILE* file) {
    const auto power_on = [] { mapper41_outer = 0; };
    return state_io_since_version2(mode, file, power_on, mapper41_outer);
}

// GxROM (mapper 66): ..PP ..CC
void mapper66_cpu_write(uint16_t address, uint8_t value) {
    value = with_bus_conflict(address, value);
    prg_map_32k((value >> 4) & 3);
    chr_map_8k(value & 3);
}

// Mapper 70: PPPP CCCC, and mapper 152: MPPP CCCC, with 16 KB of PRG.
void mapper70_cpu_write(uint16_t address, uint8_t value) {
    value = with_bus_conflict(address, value);
    prg_map_16k(PRG_8000, value >> 4);
    chr_map_8k(value & 15);
    if (board_type == LATCH_MAPPER152) set_mirroring_single_page(bit(value, 7));
}

// Camerica (mappers 71 and 232): 16 KB of PRG at $8000. Some boards have a second latch at $8000-$BFFF.
enum Mapper71Variant : BoardVariant { MAPPER71_AS_232 = 3, MAPPER71_MIRRORING = 4, MAPPER71_OUTER = 5 };

void mapper71_cpu_write(uint16_t /*address*/, uint8_t value) { prg_map_16k(PRG_8000, value & 15); }

void mapper71_cpu_write_mirroring(uint16_t address, uint8_t value) {
    if (address >= 0xC000) {
        prg_map_16k(PRG_8000, value & 7);
    } else {
        set_mirroring_single_page(!bit(value, 4));
    }
}

// On the multicarts it chooses a block of banks, whose last is fixed at $C000.
unsigned bank_at_8000() { return mapper_state.prg_bank[PRG_8000] >> 1; }

void select_block(unsigned first_bank, unsigned inner_mask) {
    prg_map_16k(PRG_8000, first_bank | (bank_at_8000() & inner_mask));
    prg_map_16k(PRG_C000, first_bank | inner_mask);
}

void mapper71_cpu_write_outer(uint16_t address, uint8_t value) {
    if (address >= 0xC000) {
        prg_map_16k(PRG_8000, (bank_at_8000() & 0xF0) | (value & 15));
    } else if (bit(value, 3)) {
        select_block((value & 7) << 4, 15);
    }
}

void mapper232_cpu_write(uint16_t address, uint8_t value) {
    if (address >= 0xC000) {
        prg_map_16k(PRG_8000, (bank_at_8000() & 0x0C) | (value & 3));
    } else {
        select_block(((value >> 3) & 3) << 2, 3);
    }
}

// Mappers 79 and 146: .... PCCC
constexpr GameQuirk MAPPER79_ANY_ADDRESS = 3;

void mapper79_cpu_write(uint16_t address, uint8_t value) {
    if (!selects_4100(address) && cart_info.quirk != MAPPER79_ANY_ADDRESS) return;
    prg_map_32k(value >> 3);
    chr_map_8k(value & 7);
}

// Mapper 107: the PRG bank is half the CHR bank.
void mapper107_cpu_write(uint16_t /*address*/, uint8_t value) {
    prg_map_32k(value >> 1);
    chr_map_8k(value);
}

// Mapper 113: MCPP PCCC
void mapper113_cpu_write(uint16_t address, uint8_t value) {
    if (!selects_4100(address)) return;
    prg_map_32k((value >> 3) & 7);
    chr_map_8k(bit(value, 6) << 3 | (value & 7));
    set_mirroring_horizontal_if(!bit(value, 7));
}

// Mapper 176: one latch for PRG and one for CHR.
void mapper176_cpu_write(uint16_t address, uint8_t value) {
    if (address == 0x5FF1) prg_map_32k(value >> 1);
    if (address == 0x5FF2) chr_map_8k(value);
}

// Mapper 177: ..MP PPPP. Other boards under the number lack M, or have the latch at $5000.
void mapper177_cpu_write(uint16_t /*address*/, uint8_t value) {
    prg_map_32k(value);
    if (board_type == MAPPER177_PLAIN) set_mirroring_horizontal_if(bit(value, 5));
}

void mapper177_cpu_write_5000(uint16_t address, uint8_t value) {
    if (address_in(address, 0x5000, 0x5FFF)) prg_map_32k(value >> 1);
}

// Mapper 178: the PRG bank comes in two halves, and takes effect with the low one.
uint8_t mapper178_prg;

void mapper178_cpu_write(uint16_t address, uint8_t value) {
    switch (address) {
        case 0x4800: set_mirroring_horizontal_if(bit(value, 0)); break;
        case 0x4801:
            mapper178_prg = (mapper178_prg & 0x0C) | ((value >> 1) & 3);
            prg_map_32k(mapper178_prg);
            break;
        case 0x4802: mapper178_prg = (value & 3) << 2 | (mapper178_prg & 3); break;
        case 0x8000:
            if (board_type == MAPPER178_ALSO_AT_8000) prg_map_32k(value);
            break;
        default: break;
    }
}

int mapper178_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, mapper178_prg) || state_require(mapper178_prg <= 15);
}

}  // namespace

void mapper7_init() { install_board(mapper7_cpu_write, PRG_32K); }
void mapper11_init() { install_board(mapper11_cpu_write, PRG_32K); }
void mapper38_init() { install_board(mapper38_cpu_write, LOW_WRITES | PRG_32K); }
void mapper66_init() { install_board(mapper66_cpu_write, PRG_32K); }
void mapper70_init() { install_board(mapper70_cpu_write); }
void mapper79_init() { install_board(mapper79_cpu_write, LOW_WRITES | PRG_32K); }
void mapper107_init() { install_board(mapper107_cpu_write, PRG_32K); }
void mapper113_init() { install_board(mapper113_cpu_write, LOW_WRITES | PRG_32K); }
void mapper144_init() { install_board(mapper144_cpu_write, PRG_32K); }
void mapper176_init() { install_board(mapper176_cpu_write, LOW_WRITES); }

void mapper3_init() {
    install_board(mapper3_cpu_write);
    if (!mapper185_is_protected()) return;
    mapper_hooks.chr_read = mapper185_chr_read;
    mapper_set_registers(bytes_of(mapper185_chr_disabled), mapper185_save_state);
    if (machine_powering_on()) mapper185_chr_disabled = 0;
}

void mapper13_init() {
    install_board(mapper13_cpu_write);
    cart_set_chr_ram_size(2);
    chr_map_4k(CHR_0000, 0);
    if (machine_powering_on()) chr_map_4k(CHR_1000, 0);
}

void mapper34_init() {
    switch (cart_info.variant) {
        case MAPPER34_AT_7FFD: install_board(mapper34_cpu_write_7ffd, LOW_WRITES | PRG_32K); break;
        case MAPPER34_NO_BUS_CONFLICT: install_board(mapper34_cpu_write_no_conflict, PRG_32K); break;
        default: install_board(mapper34_cpu_write, PRG_32K);
    }
}

void mapper41_init() {
    install_board(mapper41_cpu_write, LOW_WRITES | PRG_32K);
    mapper_set_registers(bytes_of(mapper41_outer), mapper41_save_state);
    if (machine_powering_on()) mapper41_outer = 0;
}

void mapper71_init() {
    switch (cart_info.variant) {
        case MAPPER71_AS_232: install_board(mapper232_cpu_write); break;
        case MAPPER71_MIRRORING: install_board(mapper71_cpu_write_mirroring); break;
        case MAPPER71_OUTER:
            install_board(mapper71_cpu_write_outer);
            if (machine_powering_on()) prg_map_16k(PRG_C000, 15);
            break;
        default: install_board(mapper71_cpu_write);
    }
}

void mapper232_init() {
    cart_info.variant = MAPPER71_AS_232;
    mapper71_init();
}

void mapper177_init() {
    if (board_type == MAPPER177_AT_5000) {
        install_board(mapper177_cpu_write_5000, LOW_WRITES | PRG_32K);
    } else {
        install_board(mapper177_cpu_write, PRG_32K);
    }
}

void mapper178_init() {
    install_board(mapper178_cpu_write, LOW_WRITES | PRG_32K);
    mapper_set_registers(bytes_of(mapper178_prg), mapper178_save_state);
    if (machine_powering_on()) mapper178_prg = 0;
}
