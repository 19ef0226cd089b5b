#pragma once

// The settings files: "Tovak.cfg", "input.cfg" and one for each game.

// Sets the defaults, then reads the first two, writing whichever is missing.
void settings_load_all();

// Writes "Tovak.cfg" and "input.cfg".
void settings_save_main_file();

void settings_load_game_file();
