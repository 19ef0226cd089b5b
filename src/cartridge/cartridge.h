#pragma once

// The loaded cartridge: what it is, its memory, and its battery file.

#include <array>
#include <cstdint>
#include <string>

#include "cartridge/sha1.h"
#include "core/timing.h"
#include "util/buffer.h"

// Codes from the game database. Variants 2..9 and all quirks mean something different to each board.
using BoardVariant = uint8_t;
constexpr BoardVariant VARIANT_MIRROR_HORIZONTAL = 0;
constexpr BoardVariant VARIANT_MIRROR_VERTICAL = 1;
constexpr BoardVariant VARIANT_NONE = 255;

using GameQuirk = uint8_t;
constexpr GameQuirk QUIRK_NONE = 255;

constexpr uint8_t DB_MODE_PAL = 2;

// As battery_first_page: the battery keeps the last pages of the PRG RAM.
constexpr uint8_t BATTERY_LAST_PAGES = 255;

struct CartridgeInfo {
    std::array<char, 1024> rom_path{};  // zero-terminated; empty without a cartridge
    uint8_t db_mode = 255;
    uint16_t mapper = 0;
    BoardVariant variant = VARIANT_NONE;
    uint8_t hook_low_writes = 0;  // the board also sees writes to $4018-$7FFF
    uint8_t hook_high_reads = 0;  // the board also sees reads of $8000-$FFFF
    GameQuirk quirk = QUIRK_NONE;
    uint8_t has_trainer = 0;
    Sha1Digest prg_sha1{};
    Sha1Hex prg_sha1_hex{};
    Sha1Digest chr_sha1{};
    Sha1Hex chr_sha1_hex{};
    uint16_t chr_8k_count = 0;
    uint16_t chr_4k_count = 0;
    uint16_t chr_1k_count = 0;
    uint16_t prg_16k_count = 0;
    uint16_t prg_8k_count = 0;
    uint8_t prg_ram_pages = 0;  // of 8 KB; a board's set-up may change these three
    uint8_t battery_pages = 0;
    uint8_t battery_first_page = BATTERY_LAST_PAGES;
};

extern CartridgeInfo cart_info;

extern Buffer<uint8_t> prg_rom;
extern Buffer<uint8_t> chr_data;  // ROM or RAM
extern Buffer<uint8_t> prg_ram;   // empty when the cartridge has none
extern uint8_t* battery_ram;      // the battery-backed pages of prg_ram; null when a hook keeps the data

inline bool cart_is_loaded() { return cart_info.rom_path[0] != '\0'; }

// Replaces the running cartridge, after saving its battery file, with the iNES image at `path`, or with
// a stand-in of NOPs when the path is empty, and chooses the image's television system; a reset of kind
// RESET_NEW_CARTRIDGE must follow. Returns 1, with nothing changed, when the image does not load.
[[nodiscard]] int cart_load_ines(const std::string& path);

// The television system for the loaded cartridge under the user's preferred mode.
[[nodiscard]] const MachineTiming& cart_preferred_timing();

// For a board's set-up: makes the CHR RAM this large. An image that brought CHR ROM keeps it as it is.
void cart_set_chr_ram_size(uint16_t count_8k);

// The last steps of mapper_setup, which act once per cartridge. They return 1 when memory runs out.
[[nodiscard]] int cart_load_prg_ram();
[[nodiscard]] int cart_alloc_chr_ram();

// Writes the battery file, if the cartridge has one. Returns 1, after saying so, when that fails.
int cart_save_battery();

// Frees the cartridge's memory without saving anything.
void cart_release();
