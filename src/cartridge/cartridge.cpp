/*
 * Loads a cartridge image, holds its ROM and RAM, and carries battery-backed memory to and from a
 * file. cart_load_ines reads into a local image first, so a failed read leaves the inserted
 * cartridge alone; then it saves the old battery and swaps the new image in. The RAM functions act
 * only while machine_reset_kind is RESET_NEW_CARTRIDGE, so other resets keep the contents. The
 * `battery` state links loading to saving: the file is written only after load_battery has set
 * READY.
 */
#include "cartridge/cartridge.h"

#include <utility>

#include "cartridge/banking.h"
#include "cartridge/ines.h"
#include "cartridge/mapper.h"
#include "core/general_settings.h"
#include "core/machine.h"
#include "util/bytes.h"
#include "util/files.h"
#include "util/os.h"

CartridgeInfo cart_info;
Buffer<uint8_t> prg_rom;
Buffer<uint8_t> chr_data;
Buffer<uint8_t> prg_ram;
uint8_t* battery_ram;

namespace {

// A saved game that was never read must not be written over with blank memory.
enum class Battery { NOT_SET_UP, READY, UNREADABLE };

Battery battery = Battery::NOT_SET_UP;
std::string battery_path;

size_t battery_size() { return cart_info.battery_pages * 8 * KB; }

void derive_bank_counts() {
    cart_info.prg_8k_count = cart_info.prg_16k_count * 2;
    cart_info.chr_4k_count = cart_info.chr_8k_count * 2;
    cart_info.chr_1k_count = cart_info.chr_8k_count * 8;
    banking_set_limits();
}

[[nodiscard]] int read_image(const std::string& path, InesImage& image) {
    for (const std::string& candidate : {path, path + ".nes"}) {
        // A name as long as the array is refused too, because std::string::copy adds no terminator
        // and at least one byte must remain after the name.
        if (candidate.size() >= image.info.rom_path.size()) break;
        if (const File file = file_open(candidate, "rb")) {
            candidate.copy(image.info.rom_path.data(), candidate.size());
            return ines_read(file.get(), image);
        }
    }
    std::fputs(CART_UNREADABLE, stderr);
    return 1;
}

void insert(InesImage& image) {
    cart_release();
    cart_info = image.info;
    prg_rom = std::move(image.prg);
    chr_data = std::move(image.chr);
    mapper_state.chr_is_ram = image.chr_is_ram;
    battery_path = path_with_extension(os_absolute_path(cart_info.rom_path.data()), ".prb");
    // Must come before the mapping calls below, which wrap by the limits set here; prg_reset_banks
    // also takes its last bank from them.
    derive_bank_counts();
    prg_reset_banks();
    chr_map_8k(0);
    set_mirroring(image.mirroring);
}

// Null when the PRG RAM does not have the pages.
uint8_t* find_battery_pages() {
    // Signed, so that more battery pages than RAM pages give a negative start and fail the test
    // below. With 4 RAM pages and 1 battery page the last start is 3.
    const int last_start = cart_info.prg_ram_pages - cart_info.battery_pages;
    const int first =
        cart_info.battery_first_page == BATTERY_LAST_PAGES ? last_start : cart_info.battery_first_page;
    return first >= 0 && first <= last_start ? &prg_ram[first * 8 * KB] : nullptr;
}

void load_battery() {
    if (!mapper_hooks.battery_file) {
        battery_ram = find_battery_pages();
        // Leaves the state at NOT_SET_UP, so cart_save_battery later does nothing and reports
        // success.
        if (!battery_ram) return;
    }
    const File file = file_open(battery_path, "rb");
    if (mapper_hooks.battery_file) {
        // The board's hook is called even when the file did not open, and then receives a null
        // pointer.
        mapper_hooks.battery_file(BATTERY_LOAD, file.get());
    } else if (file) {
        std::fread(battery_ram, 1, battery_size(), file.get());
    }
    // A file that does not exist is the normal start of a new game and counts as READY. One that
    // exists but cannot be opened, or fails during the read, is UNREADABLE.
    const bool unreadable =
        file ? std::ferror(file.get()) != 0 : os_file_kind(battery_path) != FileKind::MISSING;
    if (unreadable) std::fprintf(stderr, "error on load battery file %s\n", battery_path.c_str());
    battery = unreadable ? Battery::UNREADABLE : Battery::READY;
}

int write_battery(FILE* file) {
    // The whole block is a single item, so a partial write returns 0 and counts as a failure.
    if (!mapper_hooks.battery_file) return std::fwrite(battery_ram, battery_size(), 1, file) != 1;
    mapper_hooks.battery_file(BATTERY_SAVE, file);
    return 0;
}

}  // namespace

int cart_load_ines(const std::string& path) {
    InesImage image;
    if (path.empty() ? ines_make_dummy(image) : read_image(path, image)) return 1;
    // Has to run before insert, whose cart_release frees the RAM to be saved and resets the
    // battery state.
    cart_save_battery();
    insert(image);
    // Only an image names its television system: the stand-in runs on the one in force.
    if (!path.empty()) machine_timing = cart_preferred_timing();
    machine_reset_kind = RESET_NEW_CARTRIDGE;
    return 0;
}

const MachineTiming& cart_preferred_timing() {
    const ModeSetting mode = general_settings.mode;
    const bool pal = mode == MODE_AUTO ? cart_info.db_mode == DB_MODE_PAL : mode == MODE_PAL;
    return pal ? machine_timing_pal : machine_timing_ntsc;
}

void cart_set_chr_ram_size(uint16_t count_8k) {
    if (!mapper_state.chr_is_ram) return;
    cart_info.chr_8k_count = count_8k;
    // Only the counts and limits change here. The buffer keeps its old size until
    // cart_alloc_chr_ram, and until then bank_in still wraps by that real size.
    derive_bank_counts();
}

int cart_load_prg_ram() {
    if (machine_reset_kind != RESET_NEW_CARTRIDGE || !prg_ram.empty()) return 0;
    if (cart_info.prg_ram_pages > 0) {
        if (allocate_or_complain(prg_ram, cart_info.prg_ram_pages * 8 * KB)) return 1;
        prg_ram_map(0);
    }
    // Comes after the allocation, since battery_ram points into prg_ram.
    if (cart_info.battery_pages > 0) load_battery();
    return 0;
}

int cart_alloc_chr_ram() {
    if (machine_reset_kind != RESET_NEW_CARTRIDGE || !mapper_state.chr_is_ram) return 0;
    // The loader gave the board something to point its windows at; only the board knows the true size.
    const size_t size = cart_info.chr_8k_count * 8 * KB;
    if (chr_data.size() != size && allocate_or_complain(chr_data, size)) return 1;
    // A new allocation leaves the windows pointing at the former buffer, so they are set again.
    chr_map_8k(0);
    return 0;
}

int cart_save_battery() {
    if (battery == Battery::NOT_SET_UP) return 0;
    // An UNREADABLE battery skips file_replace and goes straight to the error, so the file on disk
    // stays untouched.
    if (battery == Battery::READY && file_replace(battery_path, "wb", write_battery) == 0) return 0;
    std::fprintf(stderr, "error on write battery file %s\n", battery_path.c_str());
    return 1;
}

void cart_release() {
    battery = Battery::NOT_SET_UP;
    // Both can point into buffers released below. A cartridge without PRG RAM does not set them
    // again, so they must not carry over.
    battery_ram = prg_ram_page = nullptr;
    prg_rom.release();
    chr_data.release();
    prg_ram.release();
}
