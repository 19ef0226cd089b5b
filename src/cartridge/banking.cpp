/*
 * Turns bank numbers into the pointers through which the CPU and the PPU reach the cartridge. The
 * PRG bank functions record 8 KB bank numbers in mapper_state.prg_bank and rebuild all four
 * pointers from them, while the CHR and nametable functions set pointers directly. Pointers into
 * ROM, CHR data and PRG RAM come from bank_in. The limits from banking_set_limits have to be
 * current before a bank is mapped, because the mapping functions wrap by them first.
 */
#include "cartridge/banking.h"

#include "cartridge/cartridge.h"

std::array<uint8_t*, 4> prg_page;
uint8_t* prg_ram_page;
std::array<uint8_t*, 8> chr_page;
std::array<uint8_t*, 4> nametable_page;
std::array<uint8_t, 4 * KB> ciram;
uint16_t prg_32k_last, prg_16k_last, prg_8k_last, prg_8k_second_last;
uint16_t chr_8k_last, chr_4k_last, chr_2k_last, chr_1k_last;

namespace {

// Every window is made here, and wrapped by the size that its memory really has.
uint8_t* bank_in(const Buffer<uint8_t>& memory, size_t bank_size, unsigned bank) {
    // With 128 KB in 8 KB banks the last bank is 15, so bank 18 becomes 18 & 15 = 2.
    return &memory[wrap_bank(bank, memory.size() / bank_size - 1) * bank_size];
}

void prg_map(unsigned count, unsigned first_window, unsigned bank) {
    prg_set_banks(count, first_window, bank);
    prg_update_pages();
}

void chr_map(unsigned count, unsigned first_window, unsigned bank) {
    // Bank 3 of 4 KB at CHR_1000 fills windows 4 to 7 with the 1 KB banks 12 to 15.
    for (unsigned i = 0; i < count; ++i)
        chr_page[(first_window + i) & 7] = bank_in(chr_data, KB, bank * count + i);
}

}  // namespace

void banking_set_limits() {
    prg_32k_last = cart_info.prg_16k_count / 2 - 1;
    prg_16k_last = cart_info.prg_16k_count - 1;
    prg_8k_last = cart_info.prg_8k_count - 1;
    prg_8k_second_last = cart_info.prg_8k_count - 2;
    chr_8k_last = cart_info.chr_8k_count - 1;
    chr_4k_last = cart_info.chr_4k_count - 1;
    chr_2k_last = cart_info.chr_1k_count / 2 - 1;
    chr_1k_last = cart_info.chr_1k_count - 1;
}

void prg_set_banks(unsigned count, unsigned first_window, unsigned bank) {
    for (unsigned i = 0; i < count; ++i) {
        // A 16 KB bank 5 at PRG_C000 records the 8 KB banks 10 and 11 in windows 2 and 3. The
        // pointers stay as they were until prg_update_pages runs.
        mapper_state.prg_bank[(first_window + i) & 3] = wrap_bank((bank * count + i) & 0xFF, prg_8k_last);
    }
}

void prg_update_pages() {
    for (size_t i = 0; i < prg_page.size(); ++i)
        prg_page[i] = bank_in(prg_rom, 8 * KB, mapper_state.prg_bank[i]);
}

void prg_reset_banks() {
    prg_map_16k(PRG_8000, 0);
    prg_map_16k(PRG_C000, prg_16k_last);
}

void prg_map_8k(unsigned window, unsigned bank) { prg_map(1, window, wrap_bank(bank, prg_8k_last)); }
void prg_map_16k(unsigned window, unsigned bank) { prg_map(2, window, wrap_bank(bank, prg_16k_last)); }

void prg_map_32k(unsigned bank) {
    if (cart_info.prg_16k_count >= 2) prg_map(4, PRG_8000, wrap_bank(bank, prg_32k_last));
}

void chr_map_1k(unsigned window, unsigned bank) { chr_map(1, window, wrap_bank(bank, chr_1k_last)); }
void chr_map_2k(unsigned window, unsigned bank) { chr_map(2, window, wrap_bank(bank, chr_2k_last)); }
void chr_map_4k(unsigned window, unsigned bank) { chr_map(4, window, wrap_bank(bank, chr_4k_last)); }
void chr_map_8k(unsigned bank) { chr_map(8, CHR_0000, wrap_bank(bank, chr_8k_last)); }

void prg_ram_map(unsigned page) {
    // Without PRG RAM the pointer keeps its value, which is null after cart_release unless a board
    // has mapped ROM there.
    if (!prg_ram.empty()) prg_ram_page = bank_in(prg_ram, 8 * KB, page);
}

void prg_ram_map_rom(unsigned bank) { prg_ram_page = bank_in(prg_rom, 8 * KB, bank); }

void prg_map_ram(unsigned window, unsigned page) {
    if (!prg_ram.empty()) prg_page[window & 3] = bank_in(prg_ram, 8 * KB, page);
}

void set_mirroring(Mirroring mirroring) {
    // The rows are indexed by the value of Mirroring, so their order must follow that enumeration.
    // Each row gives the CIRAM page for the four nametable windows in turn.
    constexpr std::array<std::array<uint8_t, 4>, 6> layouts{
        {{0, 0, 1, 1}, {0, 1, 0, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 1, 2, 3}, {0, 1, 1, 1}}};
    mapper_state.mirroring = mirroring;
    for (unsigned window = 0; window < 4; ++window) nametable_map_ciram(window, layouts[mirroring][window]);
}

void nametable_map_ciram(unsigned window, unsigned page) {
    nametable_page[window & 3] = &ciram[(page & 3) * KB];
}

void nametable_map_chr(unsigned window, unsigned bank_1k) {
    nametable_page[window & 3] = bank_in(chr_data, KB, bank_1k);
}

uint8_t prg_rom_byte(unsigned bank_8k, uint16_t address) {
    return bank_in(prg_rom, 8 * KB, bank_8k)[address & 0x1FFF];
}

uint8_t chr_data_byte(unsigned bank_4k, uint16_t address) {
    return bank_in(chr_data, 4 * KB, bank_4k)[address & 0xFFF];
}

unsigned chr_bank_at(unsigned window) {
    const uint8_t* page = chr_page[window & 7];
    // A window may point into a board's own RAM, and the subtraction has a meaning only for a
    // pointer within chr_data.
    return chr_data.contains(page) ? (page - chr_data.data()) / KB : 0;
}
