#include "core/bus.h"

#include "cartridge/banking.h"
#include "cartridge/cartridge.h"
#include "cartridge/mapper.h"
#include "core/apu.h"
#include "core/cpu.h"
#include "core/ports.h"
#include "core/ppu.h"

namespace {

// The address map.
constexpr uint16_t PPU_REGISTERS = 0x2000;
constexpr uint16_t APU_REGISTERS = 0x4000;
constexpr uint16_t OAM_DMA = 0x4014;
constexpr uint16_t APU_STATUS = 0x4015;
constexpr uint16_t PORT_1 = 0x4016;
constexpr uint16_t PORT_2 = 0x4017;
constexpr uint16_t EXPANSION = 0x4018;
constexpr uint16_t PRG_RAM = 0x6000;
constexpr uint16_t PRG_ROM = 0x8000;

// One CPU cycle of the whole console.
[[gnu::always_inline]] inline void run_cycle() {
    ++cpu.cycles_done;
    cpu_nmi.previous = cpu_nmi.level;
    cpu_irq.previous = cpu_irq.level;
    ppu_step();
    apu_step();
    if (mapper_hooks.cpu_cycle) [[unlikely]]
        mapper_hooks.cpu_cycle();
    cpu.odd_cycle ^= 1;
    --cpu.cycle_budget;
}

[[gnu::noinline]] void sit_out_stolen_cycles() {
    for (; apu_stolen_cycles != 0; --apu_stolen_cycles) run_cycle();
}

[[gnu::always_inline]] inline void tick() {
    run_cycle();
    if (apu_stolen_cycles != 0) [[unlikely]]
        sit_out_stolen_cycles();
}

// A board may answer with, or change, something that the PPU's owed dots depend on.
uint8_t board_read(uint16_t address, uint8_t value) {
    ppu_catch_up();
    return mapper_hooks.cpu_read(address, value);
}

void board_write(uint16_t address, uint8_t value) {
    ppu_catch_up();
    mapper_hooks.cpu_write(address, value);
}

uint8_t& expansion_ram_byte(uint16_t address) {
    const bool on_cartridge = address >= PRG_RAM && !prg_ram.empty();
    return on_cartridge ? prg_ram_page[address & 0x1FFF] : cpu_prg_ram[address & 0x1FFF];
}

uint8_t read_expansion(uint16_t address) {
    const uint8_t value = cpu.prg_ram_readable ? expansion_ram_byte(address) : cpu.open_bus;
    return mapper_hooks.cpu_read ? board_read(address, value) : value;
}

void write_expansion(uint16_t address, uint8_t value) {
    uint8_t& byte = expansion_ram_byte(address);
    if (cpu.prg_ram_writable && !prg_rom.contains(&byte)) byte = value;
    if (cart_info.hook_low_writes) board_write(address, value);
}

uint8_t read_now(uint16_t address) {
    if (address < PPU_REGISTERS) return cpu_ram[address & 0x7FF];
    if (address < APU_REGISTERS) return ppu_register_read(address);
    if (address >= PRG_ROM) {
        const uint8_t value = prg_byte(address);
        return cart_info.hook_high_reads ? mapper_hooks.cpu_read(address, value) : value;
    }
    if (address >= EXPANSION) return read_expansion(address);
    switch (address) {
        case APU_STATUS: return apu_status_read();
        case PORT_1: return port1_read(ppu_screen_rows, port1);
        case PORT_2: return port2_read(ppu_screen_rows, port2);
        default: return cpu.open_bus;
    }
}

// Reads land at the end of their cycle, but the APU status at its start, and $4014 is given no cycle at all.
[[gnu::noinline]] uint8_t read_device(uint16_t address) {
    if (address != APU_STATUS && address != OAM_DMA) cpu_tick();
    cpu.open_bus = read_now(address);
    if (address == APU_STATUS) cpu_tick();
    return cpu.open_bus;
}

// Plain memory, which nothing in a cycle can change or move. Null for every other address.
const uint8_t* memory_at(uint16_t address) {
    if (address < PRG_ROM) return address < PPU_REGISTERS ? &cpu_ram[address & 0x7FF] : nullptr;
    return cart_info.hook_high_reads ? nullptr : &prg_byte(address);
}

void tick_outside_budget() {
    cpu_tick();
    ++cpu.cycle_budget;
}

// The CPU stands still for 513 or 514 cycles while a page is copied to OAM.
void run_oam_dma(uint8_t page) {
    apu_dmc.oam_dma_stage = 2;
    cpu_tick();

    // The instruction has polled for the last time: an IRQ from here on waits for one more instruction.
    const bool last_cycle = cpu.cycle_budget == 0;
    const bool irq_before = cpu_irq.level != 0;
    if (last_cycle && irq_before && !cpu_irq.previous) cpu_irq.delay = 1;

    tick_outside_budget();
    cpu.cycle_budget += 512;
    if (machine_timing.type == MACHINE_NTSC && cpu.odd_cycle) tick_outside_budget();

    for (unsigned i = 0; i < 256; ++i) {
        // What a DMC fetch steals varies over the last cycles.
        if (i == 255) apu_dmc.oam_dma_stage = 1;
        cpu_bus_read((page << 8) | i);
        if (i == 253) apu_dmc.oam_dma_stage = 3;
        if (i == 254) apu_dmc.oam_dma_stage = 2;
        cpu_tick();
        ppu_catch_up();
        cpu.open_bus = ppu_oam_write(cpu.open_bus);
    }

    if (last_cycle && !irq_before && cpu_irq.level) cpu_irq.delay = 1;
}

void write_ports(uint8_t value) {
    if (mapper_hooks.strobe_write) {
        ppu_catch_up();
        mapper_hooks.strobe_write(value);
    }
    port_strobe_write(value);
}

void write_device(uint16_t address, uint8_t value) {
    if (address >= PRG_ROM) return board_write(address, value);
    if (address >= EXPANSION) return write_expansion(address, value);
    if (address < APU_REGISTERS) return ppu_register_write(address, value);
    if (address == PORT_1) return write_ports(value);
    apu_register_write(address, value);
}

// Most writes land at the end of their cycle. The board's, the APU enables and the scroll land at its start.
bool lands_before_cycle(uint16_t address) {
    return address >= PRG_ROM || address == APU_STATUS || (address & 0xE007) == 0x2005;
}

}  // namespace

void cpu_tick() { tick(); }

void cpu_bus_catch_up() {
    ppu_catch_up();
    apu_catch_up();
}

uint8_t cpu_bus_read(uint16_t address) {
    const uint8_t* memory = memory_at(address);
    if (!memory) [[unlikely]]
        return read_device(address);
    tick();
    return cpu.open_bus = *memory;
}

uint8_t cpu_bus_read_early(uint16_t address) {
    if (address >= PPU_REGISTERS && address < APU_REGISTERS) cpu_tick();  // the PPU never answers early
    return cpu.open_bus = read_now(address);
}

void cpu_bus_write(uint16_t address, uint8_t value) {
    if (address < PPU_REGISTERS) {
        tick();
        cpu_ram[address & 0x7FF] = value;
    } else if (address == OAM_DMA) {
        run_oam_dma(value);
    } else if (lands_before_cycle(address)) {
        write_device(address, value);
        cpu_tick();
    } else {
        cpu_tick();
        write_device(address, value);
    }
}
