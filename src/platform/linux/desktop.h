#pragma once

// What the parts of the Qt desktop share: the queue of events that desk_next_event hands out, the
// main frame, the dialogs, the key codes and the threads.

#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

class QComboBox;

[[nodiscard]] inline QString to_qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Queues an event for desk_next_event, and wakes it when it is waiting.
void queue_event(const DeskEvent& event);

// The main frame, once desk_create_windows has made it.
[[nodiscard]] QWidget* main_frame();

// A drop-down list that reports its events as `code` of `dialog`; an owner-drawn one is drawn by
// gui_item_look.
[[nodiscard]] QComboBox* make_list(QWidget* parent, DeskDialog dialog, uint16_t code, bool owner_drawn);

// The dialog that a top-level window is, or 0.
[[nodiscard]] DeskDialog dialog_of_window(const QWidget* window);

// The font a dialog asks for, or the system's sans font at its size when there is no such font.
[[nodiscard]] QFont dialog_font(std::string_view family, int points);

// The Windows virtual-key code of a key, or 0 for a key that has none.
[[nodiscard]] uint16_t virtual_key(int qt_key, bool keypad, uint32_t scan_code);

// The event a key press or release makes, in the main frame (dialog 0) or a dialog; nothing for an
// auto-repeated release, which the key's next press follows at once, or for a key without a code.
[[nodiscard]] std::optional<DeskEvent> key_event(bool down, int qt_key, Qt::KeyboardModifiers held,
                                                 uint32_t scan_code, bool repeated, DeskDialog dialog);

// A joystick axis of the Linux driver (-32767..32767) as the Windows interface reads it: 0..0xFFFF,
// and exactly the centre, 0x7FFF, inside the dead zone.
[[nodiscard]] uint32_t joystick_axis_reading(int16_t value);

// Where the joystick devices are: /dev/input.
extern std::string joystick_folder;

// Gives every thread but the pinned one all the processors again; cheap enough for the pump to call
// now and then.
void free_other_threads();
