/*
 * Translates between the small numbers that settings are stored as and the words that stand for
 * them in the files and on the command line. A value's word is found by indexing its table, and a
 * word's value by searching the table for the first match. A table's order is therefore part of
 * its meaning: moving a row changes which number a word stands for, and with it what the setters
 * in settings.cpp store.
 */
#pragma once

// The names of the settings' values. Each table is indexed by the value.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

struct SettingsWord {
    std::string_view label;  // for the window title
    std::string_view word;   // for the settings files and the command line; empty where there is none
    std::string_view alias;  // also accepted, never written
};

using SettingsWords = std::span<const SettingsWord>;

// clang-format off
inline constexpr SettingsWord settings_mode_words[] = {{"Auto", "auto"}, {"NTSC", "ntsc"}, {"PAL", "pal"}};
// Row 0 is blank so that the index is the scale itself: "3x" is 3.
inline constexpr SettingsWord settings_size_words[] = {
    {}, {"1X", "1x"}, {"2X", "2x"}, {"3X", "3x"}, {"4X", "4x"}};
inline constexpr SettingsWord settings_filter_words[] = {
    {"no filter", "none", "nofilter"},
    {"Scale2X", "scale2x"}, {"Scale3X", "scale3x"}, {"Scale4X", "scale4x"},
    {"Hq2X", "hq2x"}, {"Hq3X", "hq3x"}, {"Hq4X", "hq4x"},
    {"NTSC", "ntsc"}, {"Bilinear", "bilinear"}};
inline constexpr SettingsWord settings_ntsc_format_words[] = {
    {"Composite", "composite"}, {"S-Video", "svideo"}, {"RGB", "rgb"}};
inline constexpr SettingsWord settings_palette_words[] = {
    {"PAL palette", "pal"}, {"NTSC palette", "ntsc"}, {"Sony CXA2025AS US", "sony"},
    {"Monochrome", "mono"}, {"Green", "green"}};
inline constexpr SettingsWord settings_renderer_words[] = {
    {"Software", "sotfware", "software"}, {"OpenGL", "opengl"}, {"OpenGL Bilinear", "opengl"}};
// Off comes first, so a flag of 0 or 1 indexes its row directly.
inline constexpr SettingsWord settings_off_on_words[] = {{"Off", "off"}, {"On", "on"}};
inline constexpr SettingsWord settings_no_yes_words[] = {{"No", "no"}, {"Yes", "yes"}};
inline constexpr SettingsWord settings_device_words[] = {
    {"Disable", "disable"}, {"Standard", "standard"}, {"Zapper", "zapper"}};
inline constexpr SettingsWord settings_slot_words[] = {
    {"0", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}};
inline constexpr SettingsWord settings_overscan_words[] = {
    {"Off", "off"}, {"On", "on"}, {"Default", "default"}};
// The value is not the rate. After the default at 0, the rate is 59 less the value, so "58" is 1
// and "44" is 15.
inline constexpr SettingsWord settings_fps_words[] = {
    {"Default", "default"}, {"58", "58"}, {"57", "57"}, {"56", "56"}, {"55", "55"}, {"54", "54"},
    {"53", "53"}, {"52", "52"}, {"51", "51"}, {"50", "50"}, {"49", "49"}, {"48", "48"}, {"47", "47"},
    {"46", "46"}, {"45", "45"}, {"44", "44"}};
inline constexpr SettingsWord settings_frame_skip_words[] = {
    {"Default", "default"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}, {"6", "6"},
    {"7", "7"}, {"8", "8"}, {"9", "9"}};
inline constexpr SettingsWord settings_sample_rate_words[] = {
    {"44100", "44100"}, {"22050", "22050"}, {"11025", "11025"}};
// Indexed by the number of channels.
inline constexpr SettingsWord settings_channels_words[] = {{}, {"Mono", "mono"}, {"Stereo", "stereo"}};
// clang-format on

// The word of `value`; empty when the table has none.
[[nodiscard]] constexpr std::string_view settings_word_of(SettingsWords words, unsigned value) {
    return value < words.size() ? words[value].word : std::string_view{};
}

// The first value that `text` names.
[[nodiscard]] constexpr std::optional<uint8_t> settings_find_word(SettingsWords words,
                                                                  std::string_view text) {
    // Absent words and aliases are stored as empty strings, so an empty text would match the first
    // row without an alias, such as "auto" at value 0.
    if (text.empty()) return std::nullopt;
    for (size_t value = 0; value < words.size(); ++value) {
        // The match is exact, case included. "opengl" stands in rows 1 and 2 of the renderer table
        // and yields 1.
        if (text == words[value].word || text == words[value].alias) return static_cast<uint8_t>(value);
    }
    return std::nullopt;
}
