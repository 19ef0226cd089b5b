// Kaiser's boards: mappers 56, 142, 171 and 175.

#include "boards/glue.h"
#include "core/ppu.h"

namespace {

// Mappers 56 and 142: 8 KB PRG banks and a free-running cycle counter. 56 has RAM at $6000, 142 has ROM.

struct KaiserRegisters {
    uint8_t irq_enable;  // four bits, any of which enables
    // Counts up once per CPU cycle while enabled, and starts again from `irq_latch` on reaching
    // $FFFF.
    uint16_t irq_counter;
    uint16_t irq_latch;
    // 0 or 1, which the save state enforces.
    uint8_t irq_delay;
    uint8_t control;  // bits 0-3: 1, 2, 3 for the bank at $8000, $A000, $C000, and 4 for that at $6000
    RomPage rom_page_6000;
};

KaiserRegisters kaiser_registers;
auto& regs = kaiser_registers;

// Replaces only the bits in `mask` and takes the rest from the bank now mapped, so no separate
// copy is kept. With bank $13, value $05 and mask $0F the result is $10 | $05 = $15.
void load_prg_bits(unsigned window, uint8_t value, unsigned mask) {
    prg_map_8k(window, (mapper_state.prg_bank[window] & 0x1F & ~mask) | (value & mask));
}

// A write to $F000-$FFFF reaches two registers: the one that `control` selects ...
void write_selected_register(uint8_t value) {
    // 0 and 5-15 select nothing, so the write then acts through its address alone.
    const unsigned selected = regs.control & 15;
    if (selected >= 1 && selected <= 3) load_prg_bits(selected - 1, value, 0x0F);
    if (selected == 4) regs.rom_page_6000.select(value);
}

// ... and the one that its address does.
void write_addressed_register(uint16_t address, uint8_t value) {
    switch (address & 0xFC00) {
        case 0xF000:
            // The bank at $E000 has no register, so an address whose low bits name that window
            // changes nothing here.
            if ((address & 3) != PRG_E000) load_prg_bits(address & 3, value, 0x10);
            break;
        case 0xF800: set_mirroring_horizontal_if(!bit(value, 0)); break;
        case 0xFC00: chr_map_1k(address & 7, value); break;
        default: break;
    }
}

void kaiser_cpu_write(uint16_t address, uint8_t value) {
    switch (address & 0xF000) {
        case 0xC000:
            regs.irq_enable = value & 15;
            // Disabling leaves the counter where it stopped. Either way the write goes on to
            // acknowledge a pending interrupt.
            if (regs.irq_enable) regs.irq_counter = regs.irq_latch;
            [[fallthrough]];
        case 0xD000: cpu_irq_clear(IRQ_MAPPER); break;
        case 0xE000: regs.control = value; break;
        case 0xF000:
            write_selected_register(value);
            write_addressed_register(address, value);
            break;
        // Each 4 KB range loads one nibble of the latch: $8000 gives index 0, $B000 index 3. The
        // running counter is untouched until its next reload.
        default: regs.irq_latch = with_nibble(regs.irq_latch, (address >> 12) & 3, value);  // $8000-$BFFF
    }
}

uint8_t mapper142_cpu_read(uint16_t address, uint8_t value) {
    return regs.rom_page_6000.read(address, value);
}

// The delay is stepped before the counter, so one set in this cycle is first stepped in the next.
// A latch of $FFF0 gives a period of 15 cycles; one of $FFFF wraps through 0 and takes 65536.
void kaiser_cpu_cycle() {
    step_irq_delay(regs.irq_delay);
    if (regs.irq_enable && ++regs.irq_counter == 0xFFFF) {
        regs.irq_counter = regs.irq_latch;
        regs.irq_delay = 1;
    }
}

int kaiser_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, regs.irq_enable, regs.irq_counter, regs.irq_latch, regs.irq_delay,
                    regs.control)
           || state_require(regs.irq_enable <= 15 && regs.irq_delay <= 1)
           || regs.rom_page_6000.save_state(mode, file, 255);
}

void install_controller() {
    install_board(kaiser_cpu_write);
    mapper_hooks.cpu_cycle = kaiser_cpu_cycle;
    mapper_set_registers(bytes_of(regs), kaiser_save_state);
    if (machine_powering_on()) regs = {};
}

// Mapper 171: two 4 KB CHR registers.

void mapper171_cpu_write(uint16_t address, uint8_t value) {
    // Address bit 7 picks the register: $F000 loads the bank at $0000, $F080 that at $1000.
    if (address >= 0xF000) chr_map_4k(bit(address, 7) ? CHR_1000 : CHR_0000, value);
}

// Mapper 175: the bank number waits until the CPU reads the reset vector.

uint8_t mapper175_bank;

// Both halves show the same bank, so the vectors at the top come from it too.
void mapper175_map_prg() {
    prg_map_16k(PRG_8000, mapper175_bank);
    prg_map_16k(PRG_C000, mapper175_bank);
}

void mapper175_cpu_write(uint16_t address, uint8_t value) {
    if (address == 0x8000) set_mirroring_horizontal_if(bit(value, 2));
    if (address == 0xA000) mapper175_bank = value & 15;
}

uint8_t mapper175_cpu_read(uint16_t address, uint8_t value) {
    if (address != 0xFFFC) return value;
    // The PPU must draw what is due with the old CHR bank before it changes.
    ppu_catch_up();
    mapper175_map_prg();
    chr_map_8k(mapper175_bank);
    // `value` was passed in before the switch, so the byte is read again from the new bank.
    return prg_byte(address);
}

// Files of the first version lack the register.
int mapper175_save_state(StateIoMode mode, FILE* file) {
    const auto power_on = [] { mapper175_bank = 0; };
    return state_io_since_version2(mode, file, power_on, mapper175_bank)
           || state_require(mapper175_bank <= 15);
}

void mapper175_init() {
    install_board(mapper175_cpu_write);
    mapper_hooks.cpu_read = mapper175_cpu_read;
    mapper_set_registers(bytes_of(mapper175_bank), mapper175_save_state);
    cart_info.hook_high_reads = 1;
    // On a reset the old bank stays mapped until the CPU fetches the vector, which then brings in
    // bank 0.
    mapper175_bank = 0;
    if (machine_powering_on()) mapper175_map_prg();
}

}  // namespace

void kaiser_init() {
    switch (static_cast<KaiserType>(board_type)) {
        case KAISER_MAPPER56:
            install_controller();
            cart_info.prg_ram_pages = 1;
            break;
        case KAISER_MAPPER142:
            install_controller();
            mapper_hooks.cpu_read = mapper142_cpu_read;
            break;
        case KAISER_MAPPER171: install_board(mapper171_cpu_write); break;
        case KAISER_MAPPER175: mapper175_init(); break;
    }
}
