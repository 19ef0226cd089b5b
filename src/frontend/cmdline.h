#pragma once

// Applies the options over the settings. Returns the index of the first argument that is no option.
[[nodiscard]] int cmdline_parse_options(int argc, char** argv);

// Looks the options over before anything else is done, applying none: help prints the usage and ends
// the program with 0, an unknown option or one without its value prints the usage and ends it with 1.
// Nothing has been read or built by then, so nothing is written on the way out.
void cmdline_check_options(int argc, char** argv);
