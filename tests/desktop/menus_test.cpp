// Every menu command, given over and over in a shuffled order by its key or through the menu with the
// keyboard, and the program still answering, drawing and quitting cleanly afterwards, with nothing said by
// the sanitizers. TOVAK_MENU_ROUNDS sets how many times each command is given (one by default), and
// TOVAK_MENU_SEED the shuffle, so that runs side by side can take different orders.
//
// The keyboard finds a menu item by its mnemonic or by its place: a submenu opened from the keyboard has
// its first item active, Down and Up step over separators and greyed items, and Up from the first item
// goes round to the last. So a path never steps over an item that may be greyed: it reaches what follows
// such an item by a mnemonic or from the bottom, and an item that may itself be greyed only while it is
// not.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/scenario.h"

namespace {

constexpr unsigned SEED = 20261229;

// What the title tells of the picture; at 1x it names the region only.
struct Look {
    std::string mode;
    int scale = 1;
    std::string filter, palette, renderer;
};

std::optional<Look> read_title(const std::string& title) {
    const size_t open = title.find('(');
    const size_t close = title.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    std::vector<std::string> parts;
    std::istringstream words(title.substr(open + 1, close - open - 1));
    for (std::string part; std::getline(words, part, ',');) {
        if (part.starts_with(' ')) part.erase(0, 1);
        parts.push_back(part);
    }
    if (parts.size() == 1) return Look{parts[0]};
    if (parts.size() != 5 || parts[1].size() != 2 || parts[1][1] != 'X') return std::nullopt;
    return Look{parts[0], parts[1][0] - '0', parts[2], parts[3], parts[4]};
}

// The program as far as the scenario needs to know it: which items are greyed, and what it will save.
struct Model {
    // What the settings file should say once the settings are saved: the last choice of each kind.
    std::map<std::string, std::string> settings;
    Look look;  // the title's, after the last command
    bool opengl = true;
    bool unfiltered = false;
    unsigned slot = 0;
    fs::path saves;

    [[nodiscard]] bool slot_used() const { return fs::exists(saves / ("demo.p0" + std::to_string(slot))); }
};

enum class Needs { NOTHING, OPENGL, NO_FILTER, SLOT_USED };
enum class After { MENU_CLOSES, FILE_DIALOG, ABOUT_BOX, INPUT_DIALOG, FULLSCREEN };

struct Command {
    uint16_t number;
    std::string menu;         // the keys that reach it through the menu
    std::string accelerator;  // its own key, if any
    Needs needs = Needs::NOTHING;
    After after = After::MENU_CLOSES;
    // What the title shows afterwards, when it shows that much.
    std::function<bool(const Look& before, const Look& now)> shows = {};
};

std::string repeat(const std::string& key, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += " " + key;
    return keys;
}

// The keys from the first of `count` items, none of them ever greyed, to item `i`: down, or up and round.
std::string step_to(int i, int count) { return i <= count / 2 ? repeat("Down", i) : repeat("Up", count - i); }

// The title's filter names, by filter command less 380, and the NTSC formats after them.
const char* const FILTER_LABELS[] = {"no filter", "Bilinear", "Scale2X",   "Scale3X", "Scale4X", "Hq2X",
                                     "Hq3X",      "Hq4X",     "Composite", "S-Video", "RGB"};
const char* const PALETTE_LABELS[] = {"PAL palette", "NTSC palette", "Sony CXA2025AS US", "Monochrome",
                                      "Green"};
const char* const RENDERER_LABELS[] = {"Software", "OpenGL", "OpenGL Bilinear"};

std::vector<Command> all_commands() {
    std::vector<Command> commands;
    const auto add = [&](Command command) { commands.push_back(std::move(command)); };
    const auto mode = [](const char* label) {
        return [label](const Look&, const Look& now) { return now.mode == label; };
    };

    add({201, "alt+f Return", "ctrl+o", Needs::NOTHING, After::FILE_DIALOG});
    add({300, "alt+s m Return", "F6", Needs::NOTHING, After::MENU_CLOSES, mode("PAL")});
    add({301, "alt+s m Down Return", "F7", Needs::NOTHING, After::MENU_CLOSES, mode("NTSC")});
    // The demo is an NTSC cartridge.
    add({302, "alt+s m Down Down Return", "F8", Needs::NOTHING, After::MENU_CLOSES, mode("NTSC")});

    for (int i = 0; i < 3; ++i) {
        add({static_cast<uint16_t>(400 + i), "alt+s v r" + repeat("Down", i) + " Return", "", Needs::NOTHING,
             After::MENU_CLOSES, [i](const Look&, const Look& now) {
                 return now.scale == 1 || now.renderer == RENDERER_LABELS[i];
             }});
    }
    // FPS: 320 to 335 but for 329.
    for (int i = 0; i < 15; ++i) {
        add({static_cast<uint16_t>(i < 9 ? 320 + i : 321 + i),
             "alt+s v Down Right" + step_to(i, 15) + " Return", ""});
    }
    for (int i = 0; i < 10; ++i)
        add({static_cast<uint16_t>(340 + i), "alt+s v Down Down Right" + step_to(i, 10) + " Return", ""});
    add({404, "alt+s v Down Down Down Right Return", "", Needs::OPENGL});
    add({405, "alt+s v Down Down Down Right Down Return", "", Needs::OPENGL});

    // Up from the first of the sizes reaches 4x, whether or not 1x is greyed.
    for (int scale = 1; scale <= 4; ++scale) {
        add({static_cast<uint16_t>(359 + scale), "alt+s v i" + repeat("Up", 5 - scale) + " Return",
             std::to_string(scale), scale == 1 ? Needs::NO_FILTER : Needs::NOTHING, After::MENU_CLOSES,
             [scale](const Look&, const Look& now) { return now.scale == scale; }});
    }
    add({370, "alt+s v o Return", ""});
    add({371, "alt+s v o Down Return", ""});
    add({372, "alt+s v o Down Down Return", ""});
    add({373, "alt+s v o Down Down Down Right Return", ""});
    add({374, "alt+s v o Down Down Down Right Down Return", ""});

    const std::string filter_paths[] = {
        "alt+s v f Return",        "alt+s v f Down Return",        "alt+s v f s Return",
        "alt+s v f s Down Return", "alt+s v f s Down Down Return", "alt+s v f h Return",
        "alt+s v f h Down Return", "alt+s v f h Down Down Return", "alt+s v f n Return",
        "alt+s v f n Down Return", "alt+s v f n Down Down Return"};
    for (int i = 0; i < 11; ++i) {
        add({static_cast<uint16_t>(380 + i), filter_paths[i], "", Needs::NOTHING, After::MENU_CLOSES,
             [i](const Look& before, const Look& now) {
                 // The Scale and Hq filters bring their own size; the others keep it, and are refused at 1x.
                 const bool own_size = i >= 2 && i <= 7;
                 if (own_size) return now.scale == (i - 2) % 3 + 2 && now.filter == FILTER_LABELS[i];
                 if (before.scale == 1) return now.scale == 1;
                 return now.scale == before.scale && now.filter == FILTER_LABELS[i];
             }});
    }
    for (int i = 0; i < 5; ++i) {
        add({static_cast<uint16_t>(391 + i), "alt+s v p" + repeat("Down", i) + " Return", "", Needs::NOTHING,
             After::MENU_CLOSES, [i](const Look&, const Look& now) {
                 return now.scale == 1 || now.palette == PALETTE_LABELS[i];
             }});
    }
    // The Effect submenu stands three up from the top, past Stretch and Fullscreen, greyed as it is.
    add({403, "alt+s v Up Up Up Right Return", "r", Needs::OPENGL});
    add({406, "alt+s v u", "alt+Return", Needs::OPENGL, After::FULLSCREEN});
    add({407, "alt+s v t", "p", Needs::OPENGL});

    for (int i = 0; i < 3; ++i)
        add({static_cast<uint16_t>(900 + i), "alt+s a Right" + repeat("Down", i) + " Return", ""});
    add({910, "alt+s a Down Right Return", ""});
    add({911, "alt+s a Down Right Down Return", ""});
    add({920, "alt+s a Down Down Return", "ctrl+a"});
    add({800, "alt+s i Return", "", Needs::NOTHING, After::INPUT_DIALOG});
    add({420, "alt+s Up Up Return", "ctrl+w"});
    add({421, "alt+s Up Return", ""});

    // The State menu has no mnemonics; Load state may be greyed, so all below it is reached from the
    // bottom.
    add({700, "alt+t Return", "F1"});
    add({701, "alt+t Down Return", "F4", Needs::SLOT_USED});
    add({702, "alt+t" + repeat("Up", 8) + " Return", "F3"});
    add({703, "alt+t" + repeat("Up", 7) + " Return", "F2"});
    for (int slot = 0; slot < 6; ++slot)
        add({static_cast<uint16_t>(704 + slot), "alt+t" + repeat("Up", 6 - slot) + " Return", ""});

    add({500, "alt+p h", "F11"});
    add({501, "alt+p e", "F12"});
    add({600, "alt+h Return", "", Needs::NOTHING, After::ABOUT_BOX});
    return commands;
}

// A positive number from the environment, or `otherwise`.
unsigned from_environment(const char* name, unsigned otherwise) {
    const char* text = std::getenv(name);
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 ? static_cast<unsigned>(value) : otherwise;
}

unsigned rounds() { return from_environment("TOVAK_MENU_ROUNDS", 1); }

// The settings file's entries, key by value; its lines end as on Windows.
std::map<std::string, std::string> read_settings(const fs::path& file) {
    std::map<std::string, std::string> entries;
    std::istringstream lines(read_text(file));
    for (std::string line; std::getline(lines, line);) {
        if (line.ends_with('\r')) line.pop_back();
        const size_t equals = line.find(" = ");
        if (line.starts_with('#') || equals == std::string::npos) continue;
        entries[line.substr(0, equals)] = line.substr(equals + 3);
    }
    return entries;
}

void flip(std::string& value, const char* one, const char* other) { value = value == one ? other : one; }

class Menus : public Scenario {
protected:
    Model model;
    std::mt19937 random{from_environment("TOVAK_MENU_SEED", SEED)};
    std::vector<std::string> recent;  // the last few commands given, for a failure's message

    [[nodiscard]] bool chance() { return (random() & 1) != 0; }

    [[nodiscard]] Look look() const {
        return wait_for<Look>("a title that reads", [&] { return read_title(desktop.main_title()); });
    }

    [[nodiscard]] bool greyed(Needs needs) const {
        switch (needs) {
            case Needs::NOTHING: return false;
            case Needs::OPENGL: return !model.opengl;
            case Needs::NO_FILTER: return !model.unfiltered;
            case Needs::SLOT_USED: return !model.slot_used();
        }
        return false;
    }

    // The menus open: the program's windows that the window manager does not frame.
    [[nodiscard]] int open_menus() const {
        std::istringstream ids(
            desktop.run({"xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--class", "tovak"})
                .output);
        int count = 0;
        for (std::string id; ids >> id;) ++count;
        return count;
    }

    void close_with(const std::string& window, const std::string& key) {
        desktop.focus(window);
        desktop.key(key);
        desktop.wait_until_closed(window);
    }

    // A key sent while a closing dialog or a switch of mode still holds the focus is lost.
    void wait_for_keys() {
        wait_until("the frame to take the keys", [&] { return desktop.has_focus(desktop.main_window()); });
    }

    // Each key of a path but the last opens one more menu, unless it steps up or down; the next key waits
    // for that menu, since a busy program can take a key that comes before its menu for the one behind.
    void walk_menus(const std::string& path) {
        std::vector<std::string> keys;
        std::istringstream words(path);
        for (std::string word; words >> word;) keys.push_back(word);
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            const int before = open_menus();
            desktop.key(keys[i]);
            if (keys[i] == "Up" || keys[i] == "Down") continue;
            wait_until("the menu that " + keys[i] + " opens", [&] { return open_menus() == before + 1; });
        }
        desktop.key(keys.back());
    }

    void give(const Command& command, bool by_key) {
        const Look before = model.look;
        const bool is_greyed = greyed(command.needs);
        const Area windowed =
            command.after == After::FULLSCREEN ? desktop.window_area(desktop.main_window()) : Area{};
        wait_for_keys();
        if (by_key) {
            desktop.key(command.accelerator);
        } else {
            walk_menus(command.menu);
        }
        if (!is_greyed) {
            switch (command.after) {
                case After::MENU_CLOSES: break;
                case After::FILE_DIALOG: close_with(desktop.wait_for_window("^Open$"), "Escape"); break;
                case After::ABOUT_BOX:
                    close_with(desktop.wait_for_window("^Tovak [0-9]"), chance() ? "Escape" : "Return");
                    break;
                case After::INPUT_DIALOG:
                    close_with(desktop.wait_for_window("^Input Configuration$"),
                               chance() ? "Escape" : "Return");
                    break;
                case After::FULLSCREEN: {
                    const Area screen = desktop.screen();
                    wait_until("the frame to cover the screen",
                               [&] { return desktop.window_area(desktop.main_window()) == screen; });
                    wait_for_keys();
                    desktop.key(chance() ? "Escape" : "alt+Return");
                    wait_until("the window to come back",
                               [&] { return desktop.window_area(desktop.main_window()) == windowed; });
                    break;
                }
            }
        }
        wait_until("the menus to close", [&] { return open_menus() == 0; });
        ASSERT_TRUE(desktop.running());
        Look now;
        if (command.shows && !is_greyed) {
            now = wait_for<Look>("the title to show command " + std::to_string(command.number),
                                 [&]() -> std::optional<Look> {
                                     std::optional<Look> read = read_title(desktop.main_title());
                                     return read && command.shows(before, *read) ? read : std::nullopt;
                                 });
        } else {
            now = look();
        }
        follow(command, is_greyed, now);
    }

    void remember_setting(uint16_t number) {
        static const char* const FPS[] = {"default", "58", "57", "56", "55", "54", "53", "52",
                                          "51",      "50", "49", "48", "47", "46", "45", "44"};
        static const char* const MODES[] = {"pal", "ntsc", "auto"};
        static const char* const RATES[] = {"44100", "22050", "11025"};
        auto& settings = model.settings;
        if (number >= 300 && number <= 302) settings["preferred mode"] = MODES[number - 300];
        if (number >= 320 && number <= 335) settings["frames per second"] = FPS[number - 320];
        if (number == 340) settings["frame skip"] = "default";
        if (number > 340 && number <= 349) settings["frame skip"] = std::to_string(number - 340);
        if (number == 373 || number == 374) settings["overscan default"] = number == 373 ? "on" : "off";
        if (number == 404 || number == 405) settings["vsync"] = number == 404 ? "on" : "off";
        if (number == 407) flip(settings["stretch in fullscreen"], "yes", "no");
        if (number == 920) flip(settings["audio"], "on", "off");
        if (number == 421) flip(settings["save settings on exit"], "yes", "no");
        if (number >= 900 && number <= 902) settings["sample rate"] = RATES[number - 900];
        if (number == 910 || number == 911) settings["channels"] = number == 910 ? "mono" : "stereo";
    }

    // What the scenario must know to find its way through the menu next time, and to check the settings
    // file at the end.
    void follow(const Command& command, bool is_greyed, const Look& now) {
        const uint16_t number = command.number;
        if (number >= 400 && number <= 402) model.opengl = number != 400;
        if (!is_greyed) {
            if (number == 702) model.slot = (model.slot + 1) % 6;
            if (number == 703) model.slot = (model.slot + 5) % 6;
            if (number >= 704 && number <= 709) model.slot = number - 704;
            remember_setting(number);
        }
        model.look = now;
        model.unfiltered = now.scale == 1 || now.filter == "no filter";
        if (now.scale != 1) {
            EXPECT_EQ(now.renderer != "Software", model.opengl) << desktop.main_title();
        }
    }
};

TEST_F(Menus, EveryCommandOverAndOverLeavesTheProgramWhole) {
    desktop.start({demo_cartridge().string()});
    // The pointer out of the way, where no menu opens under it.
    desktop.mouse_move(0, desktop.screen().height - 1);
    model.saves = desktop.settings_folder() / "save";
    // The settings as they start, from the file that saving them writes.
    const fs::path settings_file = desktop.settings_folder() / "Tovak.cfg";
    desktop.key("ctrl+w");
    wait_until("the settings file",
               [&] { return read_settings(settings_file).contains("save settings on exit"); });
    const std::map<std::string, std::string> initial = read_settings(settings_file);
    for (const char* key :
         {"preferred mode", "frames per second", "frame skip", "overscan default", "vsync",
          "stretch in fullscreen", "audio", "sample rate", "channels", "save settings on exit"}) {
        ASSERT_TRUE(initial.contains(key)) << key;
        model.settings[key] = initial.at(key);
    }
    model.look = look();
    model.opengl = model.look.renderer != "Software";
    model.unfiltered = model.look.scale == 1 || model.look.filter == "no filter";

    const std::vector<Command> commands = all_commands();
    std::vector<const Command*> deck;
    for (unsigned round = rounds(); round > 0; --round) {
        for (const Command& command : commands) deck.push_back(&command);
    }
    std::shuffle(deck.begin(), deck.end(), random);

    std::map<uint16_t, int> by_key, by_menu, while_greyed, passed_over;
    for (const Command* command : deck) {
        // A greyed item cannot be chosen from the menu, but its key can still be pressed.
        const bool is_greyed = greyed(command->needs);
        const bool by_accelerator = !command->accelerator.empty() && (is_greyed || chance());
        if (is_greyed && !by_accelerator) {
            ++passed_over[command->number];
            continue;
        }
        recent.push_back(std::to_string(command->number) + (by_accelerator ? " by its key" : " by the menu"));
        if (recent.size() > 8) recent.erase(recent.begin());
        std::string trail = "the last commands:";
        for (const std::string& given : recent) trail += " " + given + ";";
        SCOPED_TRACE(trail);
        give(*command, by_accelerator);
        if (HasFatalFailure()) return;
        ++(by_accelerator ? by_key : by_menu)[command->number];
        if (is_greyed) ++while_greyed[command->number];
    }
    int keys_given = 0, menus_given = 0, greyed_given = 0;
    for (const auto& [number, count] : by_key) keys_given += count;
    for (const auto& [number, count] : by_menu) menus_given += count;
    for (const auto& [number, count] : while_greyed) greyed_given += count;
    std::cout << "Commands given: " << keys_given << " by their keys (" << greyed_given
              << " of them greyed), " << menus_given << " through the menu, of " << commands.size()
              << " commands; passed over while greyed:";
    for (const auto& [number, count] : passed_over) std::cout << " " << number << " x" << count;
    std::cout << "\n";

    // The last choice of each kind took: the menu paths led where they were meant to.
    fs::remove(settings_file);
    desktop.key("ctrl+w");
    wait_until("the settings file again",
               [&] { return read_settings(settings_file).contains("save settings on exit"); });
    const std::map<std::string, std::string> saved = read_settings(settings_file);
    for (const auto& [key, value] : model.settings) {
        const auto found = saved.find(key);
        EXPECT_TRUE(found != saved.end() && found->second == value)
            << key << " should be " << value << ", not "
            << (found != saved.end() ? found->second : "missing");
    }

    // Still answering: a key changes the title, and the picture moves.
    desktop.key("F6");
    desktop.wait_for_title("(PAL");
    desktop.key("F7");
    desktop.wait_for_title("(NTSC");
    expect_running();
    desktop.keep_picture("after the commands");

    desktop.key("alt+f x");
    EXPECT_EQ(desktop.wait_for_exit(30s), 0);
    const std::string said = read_text(desktop.work_folder() / "program.log");
    EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
    EXPECT_EQ(said.find("runtime error"), std::string::npos) << said;
}

}  // namespace
