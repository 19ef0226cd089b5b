#pragma once

// The six save slots of each cartridge. The machine must stand between two frames.

#include <array>
#include <cstdint>
#include <string>

constexpr unsigned STATE_SLOT_COUNT = 6;

struct StateSlots {
    uint32_t version;  // of the state being read or written
    uint32_t current_slot;
    std::array<uint8_t, STATE_SLOT_COUNT> used;
    uint32_t size;                 // the total of the serializer's last measuring
    uint32_t preview_offset;       // where the picture starts in this cartridge's files
    uint8_t preview_backup_taken;  // the screen has been put aside since the slot list opened
};

extern StateSlots state_slots;

// Finds the cartridge's slot files and selects one that exists.
void state_scan_slots();

// These return 1 on failure, after saying why on the standard error stream. A failed save leaves the old
// file as it was, a failed load the machine.
[[nodiscard]] int state_save_slot();
[[nodiscard]] int state_load_slot();
[[nodiscard]] int state_save_file(const std::string& path);
[[nodiscard]] int state_load_file(const std::string& path);

// Draws the slot's picture, or the present one when the slot has none.
void state_show_preview(unsigned slot);
