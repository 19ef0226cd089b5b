#pragma once

// The windows through which the CPU and the PPU see the cartridge, and the only way to move them.
// Whatever bank number these functions are given, no window leaves its buffer.

#include <array>
#include <cstdint>
#include <span>

#include "cartridge/mapper.h"
#include "util/bytes.h"

// Window numbers: four of 8 KB for the CPU, eight of 1 KB for the PPU. A larger bank takes up the
// windows from the one named.
constexpr unsigned PRG_8000 = 0, PRG_A000 = 1, PRG_C000 = 2, PRG_E000 = 3;
constexpr unsigned CHR_0000 = 0, CHR_0400 = 1, CHR_0800 = 2, CHR_0C00 = 3;
constexpr unsigned CHR_1000 = 4, CHR_1400 = 5, CHR_1800 = 6, CHR_1C00 = 7;

extern std::array<uint8_t*, 4> prg_page;
extern uint8_t* prg_ram_page;  // at $6000-$7FFF, when the cartridge has PRG RAM
extern std::array<uint8_t*, 8> chr_page;
extern std::array<uint8_t*, 4> nametable_page;

// Nametable RAM: the console's two pages and the two of a four-screen cartridge.
extern std::array<uint8_t, 4 * KB> ciram;

// The last bank of each size. A PRG ROM of 16 KB has no 32 KB bank, and then prg_32k_last is 0xFFFF.
extern uint16_t prg_32k_last, prg_16k_last, prg_8k_last, prg_8k_second_last;
extern uint16_t chr_8k_last, chr_4k_last, chr_2k_last, chr_1k_last;

// Derives the limits from the bank counts of cart_info.
void banking_set_limits();

// A bank number beyond the memory loses the address lines that are not connected.
constexpr unsigned wrap_bank(unsigned bank, unsigned last) { return bank <= last ? bank : bank & last; }

// Each of these wraps the bank by the limit of its size and takes effect at once.
void prg_map_8k(unsigned window, unsigned bank);
void prg_map_16k(unsigned window, unsigned bank);
void prg_map_32k(unsigned bank);  // does nothing with 16 KB of PRG ROM
void chr_map_1k(unsigned window, unsigned bank);
void chr_map_2k(unsigned window, unsigned bank);
void chr_map_4k(unsigned window, unsigned bank);
void chr_map_8k(unsigned bank);

// The two steps behind the PRG functions: `count` consecutive 8 KB banks from bank x count, and then all
// four windows rebuilt from mapper_state.prg_bank.
void prg_set_banks(unsigned count, unsigned first_window, unsigned bank);
void prg_update_pages();

// The first 16 KB at $8000 and the last 16 KB at $C000.
void prg_reset_banks();

// Chooses the page at $6000: of PRG RAM (nothing happens without any), or an 8 KB bank of PRG ROM,
// which the bus never writes to.
void prg_ram_map(unsigned page);
void prg_ram_map_rom(unsigned bank);

// Shows a page of PRG RAM in a ROM window until the next prg_update_pages. Nothing happens without any.
void prg_map_ram(unsigned window, unsigned page);

void set_mirroring(Mirroring mirroring);

// Move one nametable window and leave mapper_state.mirroring as it is. CHR ROM shown this way is not
// written by $2007.
void nametable_map_ciram(unsigned window, unsigned page);
void nametable_map_chr(unsigned window, unsigned bank_1k);

// Show a board's own RAM.
inline void nametable_map_ram(unsigned window, std::span<uint8_t, KB> ram) {
    nametable_page[window & 3] = ram.data();
}
inline void chr_map_ram(unsigned window, std::span<uint8_t, KB> ram) { chr_page[window & 7] = ram.data(); }

// The bytes that the windows show.
inline const uint8_t& prg_byte(unsigned address) { return prg_page[(address >> 13) & 3][address & 0x1FFF]; }
inline uint8_t& chr_byte(unsigned address) { return chr_page[(address >> 10) & 7][address & 0x3FF]; }
inline uint8_t& nametable_byte(unsigned address) {
    return nametable_page[(address >> 10) & 3][address & 0x3FF];
}

// The byte at `address` within a bank that no window need show.
[[nodiscard]] uint8_t prg_rom_byte(unsigned bank_8k, uint16_t address);
[[nodiscard]] uint8_t chr_data_byte(unsigned bank_4k, uint16_t address);

// The 1 KB bank that a CHR window shows; 0 when it shows a board's own RAM.
[[nodiscard]] unsigned chr_bank_at(unsigned window);

// On boards that leave the ROM enabled during a write, both drive the data bus and zeros win.
inline uint8_t with_bus_conflict(uint16_t address, uint8_t value) { return value & prg_byte(address); }
