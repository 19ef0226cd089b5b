// Opening cartridges from the File menu, and the battery file that quitting leaves and starting reads.

#include <chrono>
#include <thread>

#include "desktop/scenario.h"

namespace {

class Cartridges : public Scenario {
protected:
    fs::path backdrop = desktop.work_folder() / "games/backdrop.nes";
    fs::path broken = desktop.work_folder() / "games/broken.nes";

    void SetUp() override {
        write_file(backdrop, red_then_blue_cartridge());
        write_file(broken, broken_cartridge());
    }

    void enter_name(const fs::path& cartridge) const {
        desktop.key("ctrl+a");
        desktop.type(desktop.program_path(cartridge));
        desktop.key("Return");
    }

    void open(const fs::path& cartridge) const {
        desktop.key("ctrl+o");
        const std::string dialog = desktop.wait_for_other_window();
        desktop.keep_picture("open dialog");
        desktop.focus(dialog);
        // Under load the dialog can finish moving to the typed folder after the name is typed, and empty
        // the field: the name is then typed again, into the folder it now shows.
        for (int tries = 1; tries < 3; ++tries) {
            enter_name(cartridge);
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (std::chrono::steady_clock::now() < deadline) {
                if (!desktop.visible(dialog)) return;
                std::this_thread::sleep_for(100ms);
            }
        }
        enter_name(cartridge);
        desktop.wait_until_closed(dialog);
    }
};

TEST_F(Cartridges, ABrokenFileIsRefusedAndAnotherCartridgeTakesOver) {
    desktop.start(DEMO_UNFILTERED);
    const std::string title = desktop.main_title();
    const Spot flown = fly_right("Right", 40);

    open(broken);
    const std::string box = desktop.wait_for_window("^Error!$");
    desktop.keep_picture("refused");
    desktop.focus(box);
    desktop.key("Return");
    desktop.wait_for_window_gone("^Error!$");
    // The demo goes on where it was.
    desktop.focus(desktop.main_window());
    expect_running();
    EXPECT_TRUE(near(balloon_at_rest(), flown));
    EXPECT_EQ(desktop.main_title(), title);

    open(backdrop);
    wait_until("the other cartridge's picture", [&] { return all_red(desktop.video()); });
    desktop.keep_picture("opened");
}

TEST_F(Cartridges, QuittingWritesTheBatteryFileAndTheNextStartReadsIt) {
    desktop.start({backdrop.string()});
    wait_until("the cartridge's picture", [&] { return all_red(desktop.video()); });
    const fs::path battery = fs::path(backdrop).replace_extension(".prb");
    EXPECT_FALSE(fs::exists(battery));

    desktop.key("alt+f x");
    EXPECT_EQ(desktop.wait_for_exit(), 0);
    const std::vector<uint8_t> saved = read_file(battery);
    ASSERT_EQ(saved.size(), 8192U);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + BATTERY_SIGNATURE.size()), BATTERY_SIGNATURE);

    desktop.start({backdrop.string()});
    wait_until("the picture of a cartridge that remembers", [&] { return all_blue(desktop.video()); });
}

}  // namespace
