// The Windows and the Linux program read each other's files: the settings files, the per-game file, a
// save state and a battery file, written by one in the shared settings folder and read by the other.

#include "desktop/scenario.h"

namespace {

struct Exchange {
    const char* name;
    const DrivenProgram& (*writer)();
    const DrivenProgram& (*reader)();
};

void PrintTo(const Exchange& exchange, std::ostream* out) { *out << exchange.name; }

class Files : public Scenario, public testing::WithParamInterface<Exchange> {
protected:
    fs::path backdrop = desktop.work_folder() / "games/backdrop.nes";

    void SetUp() override { write_file(backdrop, red_then_blue_cartridge()); }

    void quit() {
        desktop.focus(desktop.main_window());
        desktop.key("alt+F4");
        ASSERT_EQ(desktop.wait_for_exit(), 0);
    }
};

TEST_P(Files, WrittenByOneProgramAreReadByTheOther) {
    const DrivenProgram& writer = GetParam().writer();
    const DrivenProgram& reader = GetParam().reader();
    const fs::path settings = desktop.settings_folder();

    // The writer: PAL and 3x, which Ctrl+W keeps in Tovak.cfg (and input.cfg beside it); slot 2, which
    // the state save keeps in the per-game file; the balloon saved there, then flown on. In software, the
    // renderer that both can show.
    std::vector<std::string> demo = {"--rendering", "software"};
    demo.insert(demo.end(), DEMO_UNFILTERED.begin(), DEMO_UNFILTERED.end());
    desktop.start(writer, demo);
    desktop.key("F6");
    desktop.key("3");
    desktop.wait_for_title("(PAL, 3X, no filter");
    desktop.key("ctrl+w");
    wait_until("the settings files", [&] {
        return read_text(settings / "Tovak.cfg").find("preferred mode = pal") != std::string::npos;
    });
    desktop.key("F3 F3");
    const Spot saved = fly_right("Right", 30);
    desktop.key("F1");
    wait_until("the state file", [&] { return fs::exists(settings / "save/demo.p02"); });
    const Spot flown = fly_right("Right", 60);
    ASSERT_FALSE(near(flown, saved));
    ASSERT_NO_FATAL_FAILURE(quit());
    // A first run of the backdrop cartridge, which quitting remembers in its battery file.
    desktop.start(writer, {backdrop.string()});
    wait_until("the first run's picture", [&] { return all_red(desktop.video()); });
    ASSERT_NO_FATAL_FAILURE(quit());
    const std::string main_file = read_text(settings / "Tovak.cfg");
    const std::string input_file = read_text(settings / "input.cfg");

    // The reader takes up all of it. It read every entry as the writer meant it, and so writes the same
    // settings files back.
    desktop.start(reader, {backdrop.string()});
    desktop.wait_for_title("(PAL, 3X, no filter");
    wait_until("the remembering run's picture", [&] { return all_blue(desktop.video()); });
    fs::remove(settings / "Tovak.cfg");
    fs::remove(settings / "input.cfg");
    desktop.key("ctrl+w");
    wait_until("the settings files again",
               [&] { return fs::exists(settings / "Tovak.cfg") && fs::exists(settings / "input.cfg"); });
    EXPECT_EQ(read_text(settings / "Tovak.cfg"), main_file);
    EXPECT_EQ(read_text(settings / "input.cfg"), input_file);
    ASSERT_NO_FATAL_FAILURE(quit());

    desktop.start(reader, DEMO_UNFILTERED);
    const Spot start = balloon_at_rest();
    EXPECT_FALSE(near(start, saved));
    desktop.key("F4");
    wait_until("the balloon where it was saved", [&] {
        const std::optional<Spot> now = balloon();
        return now && near(*now, saved);
    });
    expect_running();
}

INSTANTIATE_TEST_SUITE_P(, Files,
                         testing::Values(Exchange{"FromWindowsToLinux", wine_program, linux_program},
                                         Exchange{"FromLinuxToWindows", linux_program, wine_program}),
                         [](const testing::TestParamInfo<Exchange>& exchange) {
                             return exchange.param.name;
                         });

}  // namespace
