#pragma once

// The whole emulator on the headless platform, driven as a game or a user would drive it.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cartridge/banking.h"
#include "cartridge/cartridge.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/general_settings.h"
#include "core/machine.h"
#include "core/ppu.h"
#include "support/files.h"

// An iNES image in which every bank tells its own number. In PRG ROM the first byte of each 8 KB is the
// bank, the vectors are those below, and the rest is `prg_fill`: $FF, so that a write to $8001 meets no
// bus conflict. In CHR ROM each 1 KB is filled with its bank's low byte, except for the high byte in its
// last place.
struct TestCartridge {
    int mapper = 0;
    int prg_kb = 32;
    int chr_kb = 8;                       // 0 for CHR RAM
    BoardVariant variant = VARIANT_NONE;  // as if from the game database
    GameQuirk quirk = QUIRK_NONE;
    bool battery = false;
    Mirroring mirroring = MIRROR_HORIZONTAL;  // or vertical, or four-screen
    ModeSetting mode = MODE_NTSC;
    uint8_t prg_fill = 0xFF;
    Bytes chr = {};  // replaces the start of the CHR ROM
};

// The vectors point into RAM, so that programs run whatever the board maps. After a reset the program is
// an endless loop, and each handler counts its calls in a byte of RAM and returns.
constexpr uint16_t PROGRAM_START = 0x0400;
constexpr uint16_t NMI_HANDLER = 0x0700;
constexpr uint16_t IRQ_HANDLER = 0x0780;
constexpr uint16_t NMI_COUNT = 0x00F0;
constexpr uint16_t IRQ_COUNT = 0x00F1;

[[nodiscard]] Bytes ines_image(const TestCartridge& cartridge);

// Switches the console on with a new cartridge, "game.nes" in test_folder(), which has no battery file.
// The frame counter's IRQ is switched off and the sound is off.
void boot(const TestCartridge& cartridge = {});

// Quits and starts again, so that the battery file is written and read.
void reboot(const TestCartridge& cartridge);

// The same for an image that is already on disk, whose program is left alone.
void boot_file(const std::string& path, ModeSetting mode = MODE_NTSC);

// Resets the machine and puts the endless loop back.
void reset(ResetKind kind);

// Puts bytes into the CPU's RAM, without any cycle.
void put_ram(uint16_t address, const Bytes& bytes);

// Puts `code`, and an endless loop after it, at PROGRAM_START and points the CPU there.
void load_program(const Bytes& code);

// Bus accesses, of one cycle each.
uint8_t peek(uint16_t address);
void poke(uint16_t address, uint8_t value);

struct BusWrite {
    uint16_t address;
    uint8_t value;
};
using BusWrites = std::vector<BusWrite>;
void poke(const BusWrites& writes);

// The PPU's address space, through $2006 and $2007. Rendering must be off.
uint8_t vram_peek(uint16_t address);
void vram_poke(uint16_t address, uint8_t value);
void vram_fill(uint16_t address, int count, uint8_t value);

// Cycles in which the CPU does nothing. The PPU is up to date after each of the functions here.
void run_cycles(int count);

// Runs such cycles until `done`, and returns how many it took; -1 when `limit` were not enough.
int cycles_until(const std::function<bool()>& done, int limit = 200'000);

// Until the board's IRQ is asserted.
int cycles_until_irq(int limit = 200'000);
[[nodiscard]] bool mapper_irq();

// Until the PPU next reaches this dot (or one of the few after it) of a line, where 0..239 are the visible
// lines, -1 is the pre-render line and 241 the first line of VBlank.
void run_to(int visible_line, int dot = 0);

// These run the CPU's program.
void run_instructions(int count);
void run_frames(int count);

// Whether every PRG, CHR and nametable window lies wholly inside the memory it is counted from.
[[nodiscard]] bool windows_are_inside_their_memory();

// What the windows show: 8 KB banks from $8000, 1 KB banks (of ROM or RAM) from $0000, and the page
// of nametable RAM from $2000 (-1 for other memory). None of them takes a cycle.
[[nodiscard]] std::array<int, 4> prg_banks();
[[nodiscard]] std::array<int, 8> chr_banks();
[[nodiscard]] std::array<int, 4> nametable_pages();

constexpr std::array<int, 4> PAGES_HORIZONTAL{0, 0, 1, 1};
constexpr std::array<int, 4> PAGES_VERTICAL{0, 1, 0, 1};
constexpr std::array<int, 4> PAGES_SINGLE0{0, 0, 0, 0};
constexpr std::array<int, 4> PAGES_SINGLE1{1, 1, 1, 1};

[[nodiscard]] inline uint16_t pixel(int x, int y) { return ppu_screen_rows[y][x]; }

// A state file's bytes, by way of a real file. load_state returns 1 when the file is refused.
[[nodiscard]] Bytes save_state();
[[nodiscard]] int load_state(const Bytes& file);

// Where the board's block starts in the running cartridge's state files.
[[nodiscard]] size_t board_block_offset();

// A state file as the first version wrote it, without the `count` bytes that the board's block has since
// gained at `offset` within it.
[[nodiscard]] Bytes state_as_version1(Bytes file, size_t offset, size_t count);
