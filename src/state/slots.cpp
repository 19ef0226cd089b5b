/*
 * Keeps a cartridge's numbered saves as files in the save folder and moves the machine into and
 * out of them. state_scan_slots comes first for each cartridge: it fills the table of used slots
 * and has the picture offset measured, and the preview relies on both. Saving goes through
 * file_replace. Loading overwrites the live machine, so the timeline's backup is taken before it
 * and put back on failure. The preview borrows that same backup for the screen alone.
 */
#include "state/slots.h"

#include <cstdio>
#include <tuple>

#include "cartridge/cartridge.h"
#include "core/host.h"
#include "core/machine.h"
#include "core/ppu.h"
#include "frontend/gui.h"
#include "state/serializer.h"
#include "state/timeline.h"
#include "util/files.h"
#include "util/os.h"

StateSlots state_slots;

namespace {

int fail(const char* message) {
    std::fputs(message, stderr);
    return 1;
}

// The room that a slot path has always had: a longer one is refused, as cutting it would name another file.
constexpr size_t SLOT_PATH_MAX = 511;

std::string save_folder() { return base_folder + "/save"; }

// Empty when the path does not fit.
std::string slot_path(unsigned slot) {
    // With "game.nes" loaded, slot 2 is "game.p02" in the save folder, so ROMs that differ only in
    // folder or extension share their slots.
    const std::string_view name = path_file_name(cart_info.rom_path.data());
    std::string path = save_folder() + '/' + path_with_extension(name, ".p0" + std::to_string(slot));
    return path.size() <= SLOT_PATH_MAX ? path : std::string();
}

// Slot 0 also stands for "none used", as the loop stops there without testing it.
unsigned highest_used_slot() {
    unsigned slot = STATE_SLOT_COUNT - 1;
    while (slot > 0 && !state_slots.used[slot]) --slot;
    return slot;
}

// On failure the screen may hold anything. A file of an older version has its picture nearer the start.
[[nodiscard]] int read_preview(unsigned slot) {
    const File file = file_open(slot_path(slot), "rb");
    if (!file) return fail("error on load preview\n");
    uint32_t version = 0;
    if (state_io(STATE_IO_LOAD, file.get(), version) || !state_version_is_known(version)) return 1;
    // Only the latest version's offset is measured ahead, by the scan; an older file's is worked
    // out on demand.
    const uint32_t offset =
        version == STATE_VERSION ? state_slots.preview_offset : state_preview_offset(version);
    return std::fseek(file.get(), offset, SEEK_SET) != 0 || state_io(STATE_IO_LOAD, file.get(), ppu_screen)
           || state_require(all_at_most(ppu_screen, SCREEN_VALUE_MAX));
}

}  // namespace

void state_scan_slots() {
    auto& slots = state_slots;
    for (unsigned slot = 0; slot < STATE_SLOT_COUNT; ++slot) {
        const std::string path = slot_path(slot);
        slots.used[slot] = cart_is_loaded() && !path.empty() && os_file_kind(path) == FileKind::REGULAR;
    }
    slots.preview_backup_taken = 0;
    slots.preview_offset = 0;
    // Run for the picture offset that it leaves in state_slots. No file takes part, so the result
    // is of no interest.
    std::ignore = state_serialize(STATE_IO_MEASURE, nullptr);
    const bool current_used = slots.current_slot < STATE_SLOT_COUNT && slots.used[slots.current_slot];
    gui_set_slot_clamped(current_used ? slots.current_slot : highest_used_slot());
}

int state_save_file(const std::string& path) {
    const auto write = [](FILE* file) { return state_serialize(STATE_IO_SAVE, file); };
    return file_replace(path, "wb", write) ? fail("error on write save state\n") : 0;
}

int state_load_file(const std::string& path) {
    const File file = file_open(path, "rb");
    if (!file) return fail("error on load state\n");
    timeline_take_backup();
    if (state_serialize(STATE_IO_LOAD, file.get())) {
        timeline_restore_backup();
        return fail("error on loading state, corrupted file.\n");
    }
    ppu_catch_up();  // which plans its next one from the loaded dot
    // The snapshots taken so far belong to the play before the load, so the ring starts empty
    // again.
    return timeline_reset();
}

int state_save_slot() {
    if (machine_ensure_folder(save_folder())) return fail("error on create save folder\n");
    if (!cart_is_loaded()) return 1;
    const std::string path = slot_path(state_slots.current_slot);
    if (path.empty()) return fail("error on write save state\n");
    if (state_save_file(path)) return 1;
    state_slots.used[state_slots.current_slot] = 1;
    return 0;
}

int state_load_slot() {
    if (!cart_is_loaded()) return 1;
    const std::string path = slot_path(state_slots.current_slot);
    return path.empty() ? fail("error on load state\n") : state_load_file(path);
}

void state_show_preview(unsigned slot) {
    // Stashed only once: by the second call the screen may hold another slot's picture, which must
    // not replace the real one.
    if (!state_slots.preview_backup_taken) timeline_stash_screen();
    state_slots.preview_backup_taken = 1;
    if (slot >= STATE_SLOT_COUNT || !state_slots.used[slot] || read_preview(slot)) timeline_unstash_screen();
    video_draw_frame();
}
