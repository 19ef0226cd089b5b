// Bandai's boards: the FCG family (mappers 16 and 159) and the latch of mapper 96.

#include "boards/bandai_eeprom.h"
#include "boards/board.h"
#include "core/ppu.h"

namespace {

// FCG: sixteen registers, a cycle counter, and on some boards EEPROMs in place of battery-backed RAM.

constexpr GameQuirk BATTERY_RAM = 100;

struct BandaiRegisters {
    std::array<uint8_t, 8> chr_reg;  // kept only where they select the half of the PRG ROM
    uint8_t irq_enable;
    uint16_t irq_counter;
    uint16_t irq_latch;
    uint8_t irq_delay;
    std::array<BandaiEeprom, 2> eeprom;
};

BandaiRegisters bandai_registers;
auto& regs = bandai_registers;

// With 512 KB of PRG ROM, bit 0 of any CHR register selects the upper half.
bool has_outer_prg() { return cart_info.prg_16k_count >= 32; }
constexpr unsigned OUTER_PRG = 16;

unsigned bank_at_8000() { return mapper_state.prg_bank[PRG_8000] / 2; }

void update_outer_prg() {
    const bool upper = std::any_of(regs.chr_reg.begin(), regs.chr_reg.end(), [](uint8_t v) { return v & 1; });
    const unsigned outer = upper ? OUTER_PRG : 0;
    prg_map_16k(PRG_8000, outer | (bank_at_8000() & 15));
    prg_map_16k(PRG_C000, outer | 15);
}

void write_chr_register(unsigned index, uint8_t value) {
    if (has_outer_prg()) {
        regs.chr_reg[index] = value;
        update_outer_prg();
    }
    // The second EEPROM shares the data line of the first, but takes its clock from here.
    bandai_eeprom_step(bit(value, 3) ? EEPROM_SCL : 0, regs.eeprom[1].last_sda, regs.eeprom[1]);
    if (!mapper_state.chr_is_ram) chr_map_1k(index, value);
}

void write_eeprom_lines(uint8_t value) {
    bandai_eeprom_step(value & EEPROM_SCL, value & EEPROM_SDA, regs.eeprom[0]);
    bandai_eeprom_step(regs.eeprom[1].last_scl, value & EEPROM_SDA, regs.eeprom[1]);
}

void bandai_cpu_write(uint16_t address, uint8_t value) {
    // Without PRG RAM the registers answer in its place too.
    if (address < (cart_info.prg_ram_pages != 0 ? 0x8000 : 0x6000)) return;
    const unsigned index = address & 15;
    if (index < 8) return write_chr_register(index, value);
    switch (index) {
        case 0x8:
            prg_map_16k(PRG_8000, has_outer_prg() ? (value & 15) | (bank_at_8000() & OUTER_PRG) : value);
            break;
        case 0x9: set_mirroring_vh01(value); break;
        case 0xA:
            regs.irq_enable = bit(value, 0);
            regs.irq_counter = regs.irq_latch;
            cpu_irq_clear(IRQ_MAPPER);
            break;
        case 0xB: regs.irq_latch = (regs.irq_latch & 0xFF00) | value; break;
        case 0xC: regs.irq_latch = (regs.irq_latch & 0x00FF) | (value << 8); break;
        case 0xD: write_eeprom_lines(value); break;
        default: break;
    }
}

// Either chip can pull the line low; an absent one never does.
uint8_t bandai_cpu_read(uint16_t address, uint8_t value) {
    return address >= 0x6000 && bit(address, 8) ? regs.eeprom[0].output & regs.eeprom[1].output : value;
}

void bandai_cpu_cycle() {
    step_irq_delay(regs.irq_delay);
    if (regs.irq_enable && regs.irq_counter != 0 && --regs.irq_counter == 0) regs.irq_delay = 1;
}

// Each chip takes 256 bytes of the file, whatever its size. A short file fills what it can.
void bandai_battery_file(BatteryFileMode mode, FILE* file) {
    if (file == nullptr) return;
    for (BandaiEeprom& eeprom : regs.eeprom) {
        if (eeprom.size == 0) return;
        auto& cells = eeprom.data;
        const size_t moved = mode == BATTERY_SAVE ? std::fwrite(cells.data(), 1, cells.size(), file)
                                                  : std::fread(cells.data(), 1, cells.size(), file);
        if (moved != cells.size()) return;
    }
}

int bandai_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, regs.chr_reg, regs.irq_enable, regs.irq_counter, regs.irq_latch,
                    regs.irq_delay)
           || state_require((regs.irq_enable | regs.irq_delay) <= 1
                            && (has_outer_prg() || all_at_most(regs.chr_reg, 0)))
           || bandai_eeprom_save_state(mode, file, regs.eeprom[0])
           || bandai_eeprom_save_state(mode, file, regs.eeprom[1]);
}

std::array<uint16_t, 2> eeprom_sizes() {
    switch (board_type) {
        case BANDAI_EEPROM128: return {128, 0};
        case BANDAI_EEPROM256: return {256, 0};
        case BANDAI_EEPROM256_128: return {256, 128};
        default: return {0, 0};
    }
}

// The cells hold the saved games and outlast the power; only another cartridge brings other cells.
void bandai_power_on() {
    BandaiRegisters fresh{};
    for (unsigned chip = 0; chip < 2; ++chip) {
        fresh.eeprom[chip] = {.size = eeprom_sizes()[chip], .output = EEPROM_OUTPUT};
        if (machine_reset_kind != RESET_NEW_CARTRIDGE) fresh.eeprom[chip].data = regs.eeprom[chip].data;
    }
    regs = fresh;
}

// Mapper 96: each quarter of a nametable has a pattern table of its own, so that the 32 KB of CHR RAM
// can serve as a bitmap.

uint8_t mapper96_register;  // 0 or 4: the half of the CHR RAM, in banks of 4 KB

void follow_nametable_address(unsigned address) {
    if (!is_attribute_offset(address)) chr_map_4k(CHR_0000, mapper96_register | ((address >> 8) & 3));
}

void mapper96_select(uint8_t value) {
    prg_map_32k(value & 3);
    mapper96_register = wrap_bank(value & 4, chr_4k_last);
    chr_map_4k(CHR_0000, mapper96_register);
    chr_map_4k(CHR_1000, (value & 4) | 3);
}

void mapper96_cpu_write(uint16_t address, uint8_t value) {
    mapper96_select(with_bus_conflict(address, value));
}

void mapper96_ppu_address_change(uint16_t /*old_address*/) {
    if (ppu_address.v >= 0x2000) follow_nametable_address(ppu_address.v);
}

uint8_t mapper96_nametable_read(uint16_t offset) {
    follow_nametable_address(offset);
    return nametable_byte(offset);
}

int mapper96_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, mapper96_register)
           || state_require(only_bits(mapper96_register, 4) && mapper96_register <= chr_4k_last);
}

void mapper96_init() {
    mapper_hooks.cpu_write = mapper96_cpu_write;
    mapper_hooks.ppu_address_change = mapper96_ppu_address_change;
    mapper_hooks.nametable_read = mapper96_nametable_read;
    mapper_set_registers(bytes_of(mapper96_register), mapper96_save_state);
    if (machine_powering_on()) mapper96_select(0);
}

}  // namespace

void bandai_init() {
    if (board_type == BANDAI_MAPPER96) return mapper96_init();

    mapper_hooks.cpu_write = bandai_cpu_write;
    mapper_hooks.cpu_cycle = bandai_cpu_cycle;
    mapper_set_registers(bytes_of(regs), bandai_save_state);
    cart_info.hook_low_writes = 1;

    if (machine_powering_on()) {
        bandai_power_on();
    } else if (has_outer_prg()) {
        // The reset button clears the CHR registers, and with them the choice of the upper 256 KB; the
        // windows follow.
        regs.chr_reg = {};
        update_outer_prg();
        for (unsigned window = 0; window < 8 && !mapper_state.chr_is_ram; ++window) chr_map_1k(window, 0);
    }

    if (board_type != BANDAI_FCG) {
        mapper_hooks.cpu_read = bandai_cpu_read;
        mapper_hooks.battery_file = bandai_battery_file;
        cart_info.battery_pages = 1;
    }
    if (cart_info.quirk == BATTERY_RAM) cart_info.prg_ram_pages = cart_info.battery_pages = 1;
}
