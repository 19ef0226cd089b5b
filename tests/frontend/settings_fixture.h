/*
 * Copies the global settings into private members while the fixture is built, and assigns the
 * copies back in TearDown. Between the two, SetUp points base_folder at a new folder and loads the
 * defaults, so a test may change the globals and write files freely. The helpers take names
 * relative to that folder.
 */
#pragma once

// Runs each test in a base folder of its own and puts back every setting it touches.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "cartridge/cartridge.h"
#include "core/general_settings.h"
#include "core/ports.h"
#include "core/timing.h"
#include "frontend/gui.h"
#include "frontend/settings.h"
#include "output/opengl.h"
#include "output/video.h"
#include "state/slots.h"
#include "support/files.h"

class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        // Static, so the count outlives the fixture object, which GoogleTest builds anew for each
        // test: settings1, then settings2.
        static int folders;
        base_folder = test_folder() + "/settings" + std::to_string(++folders);
        std::filesystem::create_directory(base_folder);
        cart_info.rom_path = {};
        // Cleared by hand, so that port 2 starts with no keys or buttons, as the expected default
        // input file has it.
        port2.keyboard_codes = {};
        port2.joystick_codes = {};
        settings_set_defaults();
    }

    void TearDown() override {
        general_settings = general_;
        video_settings = video_;
        gl_output.keep_aspect = keep_aspect_;
        port1 = port1_;
        port2 = port2_;
        state_slots.current_slot = slot_;
        cart_info.rom_path = rom_path_;
        machine_timing = timing_;
        base_folder = base_folder_;
    }

    [[nodiscard]] std::string in_folder(const std::string& name) const { return base_folder + "/" + name; }
    [[nodiscard]] std::string text_of(const std::string& name) const {
        const Bytes bytes = read_file(in_folder(name));
        return {bytes.begin(), bytes.end()};
    }
    // The text as the files hold it, every line ending in CR LF.
    [[nodiscard]] static std::string with_crlf(std::string_view text) {
        std::string lines;
        for (const char c : text) {
            // The CR goes in before its LF, so "a\n" becomes "a\r\n"; a text that already has CRs
            // would get them twice.
            if (c == '\n') lines += '\r';
            lines += c;
        }
        return lines;
    }
    void write_text(const std::string& name, const std::string& text) const {
        write_file(in_folder(name), Bytes(text.begin(), text.end()));
    }

private:
    // Initialised on construction, before SetUp changes anything. A setting that a test newly
    // touches needs a copy here and its line in TearDown, or it leaks into later tests.
    GeneralSettings general_ = general_settings;
    VideoSettings video_ = video_settings;
    uint8_t keep_aspect_ = gl_output.keep_aspect;
    ControllerPort port1_ = port1, port2_ = port2;
    uint32_t slot_ = state_slots.current_slot;
    decltype(cart_info.rom_path) rom_path_ = cart_info.rom_path;
    MachineTiming timing_ = machine_timing;
    std::string base_folder_ = base_folder;
};
