#pragma once

// The CPU's address space. Every access is one CPU cycle.

#include <cstdint>

// One cycle of PPU, APU and board without a bus access, and any cycles the DMC steals after it.
void cpu_tick();

// Brings the PPU and the APU, which put off what nobody can see yet, up to the present cycle.
void cpu_bus_catch_up();

uint8_t cpu_bus_read(uint16_t address);
void cpu_bus_write(uint16_t address, uint8_t value);

// A read whose cycle the caller runs afterwards, with cpu_tick.
uint8_t cpu_bus_read_early(uint16_t address);
