#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "core/host.h"
#include "core/machine.h"
#include "frontend/commands.h"
#include "frontend/gui.h"
#include "frontend/key_names.h"
#include "output/timer.h"
#include "platform/platform.h"

std::string base_folder;

namespace {

// --- The clock -----------------------------------------------------------------------------------------

uint64_t counter_start;
double counter_frequency;

// Whole milliseconds since start-up, wrapping at 2^32. The product is unsigned: a signed one would turn
// negative after some years of counting at a high frequency.
double counter_clock_ms() {
    const uint64_t thousandths = (desk_counter_now() - counter_start) * 1000;
    const auto ms = static_cast<uint64_t>(static_cast<double>(thousandths) / counter_frequency);
    return static_cast<uint32_t>(ms);
}

// --- The About box -------------------------------------------------------------------------------------

constexpr uint16_t ABOUT_OK = 1;
constexpr uint16_t ABOUT_PICTURE = 103;
constexpr unsigned MODAL_WAIT_MS = 10;

// The picture stands 90 by 30 pixels into the box, which in the box's font is 60 by 18 units.
constexpr DialogControl ABOUT_CONTROLS[] = {
    {DialogControl::DEFAULT_BUTTON, ABOUT_OK, "&OK", {50, 110, 50, 14}},
    {DialogControl::GROUP, 0, "Tovak " TOVAK_VERSION, {7, 7, 135, 124}},
    {DialogControl::PICTURE, ABOUT_PICTURE, "", {60, 18, 43, 39}},
    {DialogControl::CENTRED_LABEL,
     0,
     "Nintendo Entertainment System Emulator\n\nWritten by the Tovak team",
     {16, 65, 118, 40}},
};
constexpr DialogLayout ABOUT_LAYOUT{"Tovak " TOVAK_VERSION, 149, 140, "MS Sans Serif", 8, ABOUT_CONTROLS};

// OK, Enter, Esc and the close box all end it.
bool ends_about_box(const DeskEvent& event) {
    switch (event.kind) {
        case DESK_CONTROL:
            return (event.code == ABOUT_OK && event.notice == NOTICE_CLICKED)
                   || event.notice == NOTICE_DIALOG_CLOSED;
        case DESK_KEY_DOWN: return event.code == vk::RETURN || event.code == vk::ESCAPE;
        default: return false;
    }
}

// A game pad seen from above, on white: a grey body with a dark face plate, the cross on the left, Select
// and Start in the middle and two red buttons on the right.
struct AboutPicture {
    std::array<uint32_t, ABOUT_PICTURE_SIZE * ABOUT_PICTURE_SIZE> pixels;

    void fill(int x0, int y0, int x1, int y1, uint32_t colour) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) pixels[y * ABOUT_PICTURE_SIZE + x] = colour;
        }
    }
    void disc(double cx, double cy, double radius, uint32_t colour) {
        for (int y = 0; y < ABOUT_PICTURE_SIZE; ++y) {
            for (int x = 0; x < ABOUT_PICTURE_SIZE; ++x) {
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius)
                    pixels[y * ABOUT_PICTURE_SIZE + x] = colour;
            }
        }
    }

    AboutPicture() {
        constexpr uint32_t WHITE = 0xFFFFFF, BODY = 0xB8B8C0, EDGE = 0x505058, PLATE = 0x303038,
                           CROSS = 0x101010, RED = 0xD02020, SHINE = 0xF07070, CORD = 0x404048;
        pixels.fill(WHITE);
        fill(30, 4, 34, 19, CORD);
        fill(4, 18, 60, 46, EDGE);
        fill(5, 19, 59, 45, BODY);
        fill(8, 24, 56, 42, PLATE);
        fill(11, 30, 25, 35, CROSS);
        fill(15, 26, 20, 39, CROSS);
        fill(27, 34, 32, 36, BODY);
        fill(34, 34, 39, 36, BODY);
        disc(45.5, 35.5, 3.6, RED);
        disc(53.0, 32.0, 3.6, RED);
        disc(44.5, 34.5, 1.2, SHINE);
        disc(52.0, 31.0, 1.2, SHINE);
    }
};

}  // namespace

void gui_startup() {
    gui_windows_shown = false;
    machine_gui = 1;
    // Without a documents folder, the settings go to the root.
    base_folder = desk_documents_folder() + "/Tovak";
    const std::optional<uint64_t> frequency = desk_counter_frequency();
    if (frequency && *frequency != 0) {
        counter_frequency = static_cast<double>(*frequency);
        counter_start = desk_counter_now();
        timer_now_ms = counter_clock_ms;
    } else {
        timer_now_ms = timer_sdl_ticks_ms;
    }
}

void gui_sleep_ms(double ms) {
    if (ms > 0) desk_sleep_ms(static_cast<unsigned>(ms));
}

void gui_pin_thread(uint8_t processor) { desk_pin_thread(processor); }

const uint32_t* gui_about_picture() {
    static const AboutPicture picture;
    return picture.pixels.data();
}

void gui_about_box() {
    const DeskDialog box = desk_dialog_open(ABOUT_LAYOUT, 0, true);
    if (box == 0) return;  // the desktop could not make it
    desk_dialog_set_picture(box, ABOUT_PICTURE,
                            {gui_about_picture(), ABOUT_PICTURE_SIZE * ABOUT_PICTURE_SIZE});
    // The main frame waits behind the box, but for its picture and a request to close.
    bool close_requested = false;
    for (bool open = true; open;) {
        const std::optional<DeskEvent> event = desk_next_event(MODAL_WAIT_MS);
        if (!event) continue;
        if (event->kind == DESK_REPAINT) {
            video_draw_frame();
        } else if (event->kind == DESK_CLOSE) {
            close_requested = true;
            open = false;
        } else if (event->dialog == box) {
            open = !ends_about_box(*event);
        }
    }
    desk_dialog_close(box);
    if (close_requested) desk_post_close();
}
