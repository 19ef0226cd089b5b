#pragma once

// The settings files: "Tovak.cfg", "input.cfg" and one for each game, all in base_folder. Each is replaced
// whole through a temporary file, so that a failed write leaves the old one.

#include <cstdint>
#include <string_view>

#include "frontend/settings_words.h"

// One setting of "Tovak.cfg". The command line sets the same ones with the same words.
struct SettingsEntry {
    std::string_view comment;  // the values offered, as the file's comment shows them
    std::string_view note;     // a second comment line, or empty
    std::string_view key;
    SettingsWords words;
    uint8_t (*get)();
    void (*set)(uint8_t value);
};

// The entry whose key is `key` once blanks are dropped from both; null when none is.
[[nodiscard]] const SettingsEntry* settings_find_entry(std::string_view key);

// Sets the entry's setting to the value that `text` names. Returns false, and changes nothing, when it
// names none.
bool settings_apply_word(const SettingsEntry& entry, std::string_view text);

// The built-in settings, with port 1's pad on the keyboard and the first joystick.
void settings_set_defaults();

// Sets the defaults, then reads "input.cfg" and "Tovak.cfg", writing whichever is missing.
void settings_load_all();

// Writes "Tovak.cfg" and, when that worked, "input.cfg". Says so on the error stream when it fails.
void settings_save_main_file();

// Reads "input.cfg", or writes it when it is missing.
void settings_load_input_file();
void settings_save_input_file();

// The running cartridge's last save slot and overscan. Loading first sets the overscan to the default.
void settings_load_game_file();
void settings_save_game_file();
