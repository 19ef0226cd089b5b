#pragma once

// Applies the options over the settings. Returns the index of the first argument that is no option.
[[nodiscard]] int cmdline_parse_options(int argc, char** argv);
