// The dialogs: laid out in dialog units of their own font, and reporting everything to the front end,
// which runs their loops.

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <map>

#include "platform/linux/desktop.h"

namespace {

// Builds a Qt window from a DialogLayout and files it under a number, which the front end then
// uses to address the dialog and its controls. desk_dialog_open measures the font, makes and
// places the controls, and records those with an id; the other desk_dialog functions find their
// widget through that record and do nothing when it is gone. User actions travel the other way, as
// events carrying the dialog's number. A click or a press on the close box changes nothing here by
// itself: the window stays until desk_dialog_close.
class Dialog : public QDialog {
public:
    Dialog(QWidget* owner, DeskDialog number) : QDialog(owner), number_(number) {}

    [[nodiscard]] DeskDialog number() const { return number_; }

protected:
    // The close box asks the front end; Esc and Enter reach it as keys.
    void closeEvent(QCloseEvent* event) override {
        // Accepting the event would hide the window while the front end still counts it as open.
        event->ignore();
        queue_event({.kind = DESK_CONTROL, .dialog = number_, .notice = NOTICE_DIALOG_CLOSED});
    }
    // QDialog hides itself in reject, for instance on Esc; the empty body leaves closing to the
    // front end.
    void reject() override {}

private:
    DeskDialog number_;
};

// A dialog is a Qt child of its owner's window, so deleting the owner deletes it too while its
// entry stays in the map. The QPointers then read as null, which is why lookups test the window as
// well as the entry.
struct OpenDialog {
    QPointer<Dialog> window;
    DeskDialog owner;
    std::map<uint16_t, QPointer<QWidget>> controls;
};

std::map<DeskDialog, OpenDialog> dialogs;
// Raised before use, so the first dialog is 1 and 0 stays free to mean the main frame.
DeskDialog last_number;

// Dialog units: a quarter of the font's average character width across, an eighth of its height down.
struct DialogUnits {
    int average_width, height;

    explicit DialogUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        const int letters =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // The mean of the 52 letters, rounded to the nearest pixel: 390 pixels give 390 / 26 = 15,
        // then (15 + 1) / 2 = 8 for a true mean of 7.5.
        average_width = (letters / 26 + 1) / 2;
        height = metrics.height();
    }
    // Adding half the divisor rounds to the nearest pixel: 50 units at an average width of 7 are
    // 352 / 4 = 88.
    [[nodiscard]] int x(int units) const { return (units * average_width + 2) / 4; }
    [[nodiscard]] int y(int units) const { return (units * height + 4) / 8; }
    [[nodiscard]] QRect rect(const DeskRect& units) const {
        // Position and size are rounded separately, so edges that meet in units can be a pixel
        // apart: at width 7, x(3) + x(3) is 10 but x(6) is 11.
        return {x(units.x), y(units.y), x(units.width), y(units.height)};
    }
};

// The dialog becomes the widget's parent and deletes it; the caller sets its place. A kind without
// a case gives null, which the caller skips.
QWidget* make_control(const DialogControl& control, Dialog& dialog) {
    const QString text = to_qt(control.text);
    const DeskDialog number = dialog.number();
    const uint16_t id = control.id;
    switch (control.kind) {
        case DialogControl::GROUP: return new QGroupBox(text, &dialog);
        case DialogControl::LABEL: return new QLabel(text, &dialog);
        case DialogControl::CENTRED_LABEL: {
            auto* label = new QLabel(text, &dialog);
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            label->setWordWrap(true);
            return label;
        }
        case DialogControl::BUTTON:
        case DialogControl::DEFAULT_BUTTON: {
            auto* button = new QPushButton(text, &dialog);
            // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would
            // then take over from the layout's DEFAULT_BUTTON.
            button->setAutoDefault(false);
            button->setDefault(control.kind == DialogControl::DEFAULT_BUTTON);
            // The number and id are captured by value, since the layout need not outlive the call
            // that opens the dialog.
            QObject::connect(button, &QPushButton::clicked, [number, id] {
                queue_event({.kind = DESK_CONTROL, .dialog = number, .code = id, .notice = NOTICE_CLICKED});
            });
            return button;
        }
        case DialogControl::LIST:
        case DialogControl::OWNER_DRAWN_LIST:
            return make_list(&dialog, number, id, control.kind == DialogControl::OWNER_DRAWN_LIST);
        case DialogControl::PICTURE: {
            auto* picture = new QLabel(&dialog);
            picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return picture;
        }
    }
    return nullptr;
}

// Null for an unknown dialog, a destroyed window or an unrecorded id. Callers may pass the result
// straight to qobject_cast, which gives null for null.
QWidget* control_of(DeskDialog dialog, uint16_t control) {
    const auto found = dialogs.find(dialog);
    if (found == dialogs.end() || !found->second.window) return nullptr;
    const auto widget = found->second.controls.find(control);
    return widget == found->second.controls.end() ? nullptr : widget->second.data();
}

}  // namespace

QFont dialog_font(std::string_view family, int points) {
    const QString name = to_qt(family);
    if (QFontDatabase::hasFamily(name)) return QFont(name, points);
    QFont fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    fallback.setPointSize(points);
    return fallback;
}

// Dialog has no Q_OBJECT macro, so qobject_cast cannot tell it apart; dynamic_cast can, and also
// turns a null window into 0.
DeskDialog dialog_of_window(const QWidget* window) {
    const auto* dialog = dynamic_cast<const Dialog*>(window);
    return dialog ? dialog->number() : 0;
}

// Returns as soon as the window is shown and runs no loop, even for a modal dialog: modality only
// blocks input to the owner. An owner that is 0 or already gone leaves the main frame as parent.
DeskDialog desk_dialog_open(const DialogLayout& layout, DeskDialog owner, bool modal) {
    QWidget* parent = main_frame();
    if (const auto found = dialogs.find(owner); found != dialogs.end() && found->second.window) {
        parent = found->second.window;
    }
    const DeskDialog number = ++last_number;
    auto* dialog = new Dialog(parent, number);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowTitle(to_qt(layout.title));
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog->setWindowModality(modal ? Qt::WindowModal : Qt::NonModal);
    // The font must be set before the units are measured and the controls made, because the whole
    // layout scales with it and the controls inherit it.
    dialog->setFont(dialog_font(layout.font, layout.font_points));
    const DialogUnits units(dialog->font());
    dialog->setFixedSize(units.x(layout.width), units.y(layout.height));

    OpenDialog& open = dialogs[number];
    open.window = dialog;
    open.owner = owner;
    QLabel* waiting_label = nullptr;  // a label with a mnemonic names the control after it
    for (const DialogControl& control : layout.controls) {
        QWidget* widget = make_control(control, *dialog);
        if (widget == nullptr) continue;
        widget->setGeometry(units.rect(control.rect));
        if (control.kind == DialogControl::LIST || control.kind == DialogControl::OWNER_DRAWN_LIST) {
            // A list's box is as tall as the font needs, whatever the layout says.
            widget->resize(widget->width(), std::max(widget->height(), widget->sizeHint().height()));
        }
        // With a buddy, a label such as "&Port" moves the focus to the list after it on Alt+P.
        // Plain labels in between do not end the wait.
        if (waiting_label && control.kind != DialogControl::LABEL) {
            waiting_label->setBuddy(widget);
            waiting_label = nullptr;
        }
        if (control.kind == DialogControl::LABEL && control.text.find('&') != std::string_view::npos) {
            waiting_label = static_cast<QLabel*>(widget);
        }
        // Controls with id 0 are shown but cannot be reached afterwards.
        if (control.id != 0) open.controls[control.id] = widget;
    }
    // Without a buddy QLabel would draw the '&' itself.
    if (waiting_label) waiting_label->setText(waiting_label->text().remove('&'));
    dialog->show();
    dialog->activateWindow();
    return number;
}

void desk_dialog_close(DeskDialog dialog) {
    const auto found = dialogs.find(dialog);
    if (found == dialogs.end()) return;
    // The front end closes a dialog between events, never inside one of the dialog's own.
    delete found->second.window.data();
    // Copied out first, because erasing the entry ends its life.
    const DeskDialog owner = found->second.owner;
    dialogs.erase(found);
    // The owner becomes the active window again, as on Windows.
    QWidget* next = main_frame();
    if (const auto opener = dialogs.find(owner); opener != dialogs.end() && opener->second.window) {
        next = opener->second.window;
    }
    if (next) next->activateWindow();
}

void desk_dialog_set_title(DeskDialog dialog, std::string_view title) {
    if (const auto found = dialogs.find(dialog); found != dialogs.end() && found->second.window) {
        found->second.window->setWindowTitle(to_qt(title));
    }
}

// The widget's class decides what the text means; at most one cast succeeds, and a list is left
// alone.
void desk_dialog_set_text(DeskDialog dialog, uint16_t control, std::string_view text) {
    QWidget* widget = control_of(dialog, control);
    if (auto* button = qobject_cast<QPushButton*>(widget)) button->setText(to_qt(text));
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(to_qt(text));
    if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setTitle(to_qt(text));
}

void desk_dialog_enable(DeskDialog dialog, uint16_t control, bool enabled) {
    if (QWidget* widget = control_of(dialog, control)) widget->setEnabled(enabled);
}

void desk_dialog_focus(DeskDialog dialog, uint16_t control) {
    if (QWidget* widget = control_of(dialog, control)) widget->setFocus(Qt::OtherFocusReason);
}

void desk_dialog_set_items(DeskDialog dialog, uint16_t list, std::span<const std::string> items) {
    auto* combo = qobject_cast<QComboBox*>(control_of(dialog, list));
    if (combo == nullptr) return;
    // Clearing and filling change the current item, which would otherwise be signalled as if the
    // user had chosen it.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const std::string& item : items) combo->addItem(to_qt(item));
}

void desk_dialog_select(DeskDialog dialog, uint16_t list, int item) {
    auto* combo = qobject_cast<QComboBox*>(control_of(dialog, list));
    if (combo == nullptr) return;
    const QSignalBlocker quiet(combo);
    // An item of -1 leaves nothing selected.
    combo->setCurrentIndex(item);
}

void desk_dialog_set_picture(DeskDialog dialog, uint16_t control, std::span<const uint32_t> pixels) {
    auto* label = qobject_cast<QLabel*>(control_of(dialog, control));
    constexpr int SIDE = 64;
    // Fewer than 64 * 64 = 4096 pixels leave the old picture; any beyond that are ignored.
    if (label == nullptr || pixels.size() < SIDE * SIDE) return;
    QImage picture(SIDE, SIDE, QImage::Format_ARGB32);
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            // The top byte is dropped, so 0x12FFFFFF still counts as white and becomes
            // transparent, while black becomes the opaque 0xFF000000.
            const uint32_t colour = pixels[static_cast<size_t>(y) * SIDE + x] & 0xFFFFFF;
            // White is the dialog's own background.
            picture.setPixel(x, y, colour == 0xFFFFFF ? 0 : 0xFF000000 | colour);
        }
    }
    label->setPixmap(QPixmap::fromImage(picture));
    // The layout's box scales with the font and may be under 64 pixels, which would cut the
    // picture off; a larger box keeps its size.
    label->resize(std::max(label->width(), SIDE), std::max(label->height(), SIDE));
}
