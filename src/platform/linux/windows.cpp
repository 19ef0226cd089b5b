// The main frame, its menu and toolbar, the event queue and the boxes, as Qt widgets on X11. SDL draws
// into the video child, a native X window that Qt never paints.

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <array>
#include <cstdlib>
#include <deque>
#include <map>
#include <vector>

#include <xcb/xcb.h>

#include "platform/linux/desktop.h"

namespace {

// --- The queue -----------------------------------------------------------------------------------------

std::deque<DeskEvent> queued;
QEventLoop* waiting_loop;  // set while desk_next_event waits

// --- The widgets ----------------------------------------------------------------------------------------

// The frame asks the front end before it closes.
class MainFrame : public QWidget {
public:
    MainFrame() {
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                       | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        queue_event({.kind = DESK_CLOSE});
    }
};

// The window SDL draws into: Qt gives it a native window of its own and keeps its hands off it.
class VideoChild : public QWidget {
public:
    explicit VideoChild(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent*) override { queue_event({.kind = DESK_REPAINT}); }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        queue_event({.kind = DESK_MOUSE_MOVE, .x = at.x(), .y = at.y(), .in_video_child = true});
    }
};

// A static with etched edges left and right, as the toolbar's panels and filler have.
class EtchedPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPalette& colours = palette();
        for (const int x : {0, width() - 2}) {
            painter.fillRect(x, 0, 1, height(), colours.color(QPalette::Dark));
            painter.fillRect(x + 1, 0, 1, height(), colours.color(QPalette::Light));
        }
    }
};

// Save and Load: a flat face, sunken while pressed, grey text while disabled.
class FlatButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPalette& colours = palette();
        QRect face = rect();
        painter.fillRect(face, colours.color(QPalette::Button));
        if (isDown()) {
            painter.setPen(colours.color(QPalette::Dark));
            painter.drawLine(face.topLeft(), face.topRight());
            painter.drawLine(face.topLeft(), face.bottomLeft());
            painter.setPen(colours.color(QPalette::Light));
            painter.drawLine(face.bottomLeft(), face.bottomRight());
            painter.drawLine(face.topRight(), face.bottomRight());
        }
        face.adjust(2, 2, -2, -2);
        painter.setPen(isEnabled() ? colours.color(QPalette::ButtonText)
                                   : colours.color(QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(face, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
};

// An owner-drawn list's items, as the front end describes them.
class ItemLookDelegate : public QStyledItemDelegate {
public:
    ItemLookDelegate(DeskDialog dialog, uint16_t control, QObject* parent)
        : QStyledItemDelegate(parent), dialog_(dialog), control_(control) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool highlighted = option.state.testFlag(QStyle::State_Selected);
        paint_look(*painter, option.rect, gui_item_look(dialog_, control_, index.row(), highlighted));
    }
    // As tall as the font's characters and their leading, less one, as on Windows.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics metrics(option.font);
        return {metrics.horizontalAdvance(index.data().toString()) + 8,
                metrics.height() + metrics.leading() - 1};
    }

    static void paint_look(QPainter& painter, const QRect& area, const DeskItemLook& look) {
        painter.fillRect(area, QColor(look.back.red, look.back.green, look.back.blue));
        painter.setPen(QColor(look.text_colour.red, look.text_colour.green, look.text_colour.blue));
        painter.drawText(area.adjusted(3, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         to_qt(look.text));
    }

private:
    DeskDialog dialog_;
    uint16_t control_;
};

// A drop-down list that reports its opening and closing; an owner-drawn one draws its closed box too.
class DeskCombo : public QComboBox {
public:
    DeskCombo(QWidget* parent, DeskDialog dialog, uint16_t code, bool owner_drawn)
        : QComboBox(parent), dialog_(dialog), code_(code), owner_drawn_(owner_drawn) {
        if (owner_drawn) setItemDelegate(new ItemLookDelegate(dialog, code, this));
        connect(this, &QComboBox::currentIndexChanged, this, [this](int item) {
            queue_event({.kind = DESK_CONTROL,
                         .dialog = dialog_,
                         .code = code_,
                         .notice = NOTICE_SELECTION_CHANGED,
                         .value = item});
        });
    }

    void showPopup() override {
        if (!open_) notice(NOTICE_LIST_OPENED);
        open_ = true;
        QComboBox::showPopup();
    }
    // Qt also closes a list that is not open, when the box is hidden.
    void hidePopup() override {
        QComboBox::hidePopup();
        if (open_) notice(NOTICE_LIST_CLOSED);
        open_ = false;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!owner_drawn_) return QComboBox::paintEvent(event);
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        if (currentIndex() < 0) return;
        // The whole box but its frame and arrow: a narrow box still shows its text.
        const QRect arrow =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
        const QRect field(2, 2, arrow.left() - 3, height() - 4);
        ItemLookDelegate::paint_look(painter, field, gui_item_look(dialog_, code_, currentIndex(), false));
    }

private:
    void notice(DeskNotice what) {
        queue_event({.kind = DESK_CONTROL, .dialog = dialog_, .code = code_, .notice = what});
    }

    DeskDialog dialog_;
    uint16_t code_;
    bool owner_drawn_;
    bool open_ = false;
};

// The timeline: a light-grey etched thumb, and under it a tooltip while the thumb is held.
class TimelineBar : public QSlider {
public:
    explicit TimelineBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
        setTickPosition(QSlider::TicksBelow);
        setTickInterval(1);
        setPageStep(0);
        setFocusPolicy(Qt::NoFocus);
        connect(this, &QSlider::sliderPressed, this, [this] {
            holding_ = true;
            notice(NOTICE_THUMB_GRABBED);
            show_tooltip();
        });
        connect(this, &QSlider::valueChanged, this, [this](int position) {
            notice(NOTICE_THUMB_MOVED, position);
            if (holding_) show_tooltip();
        });
        connect(this, &QSlider::sliderReleased, this, [this] {
            holding_ = false;
            QToolTip::hideText();
            notice(NOTICE_THUMB_RELEASED);
        });
    }

    // A move of the front end's, which reports nothing.
    void place_thumb(int position) {
        const QSignalBlocker quiet(this);
        setValue(position);
        if (holding_) show_tooltip();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
        painter.drawComplexControl(QStyle::CC_Slider, option);
        const QRect thumb =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        const QPalette& colours = palette();
        painter.fillRect(thumb, QColor(192, 192, 192));
        painter.setPen(colours.color(QPalette::Dark));
        painter.drawRect(thumb.adjusted(0, 0, -1, -1));
        painter.setPen(colours.color(QPalette::Light));
        painter.drawRect(thumb.adjusted(1, 1, -2, -2));
    }

private:
    void notice(DeskNotice what, int value = 0) {
        queue_event({.kind = DESK_CONTROL, .code = DESK_TIMELINE_BAR, .notice = what, .value = value});
    }
    void show_tooltip() {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect thumb =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        QToolTip::showText(mapToGlobal(QPoint(thumb.center().x(), height())), to_qt(gui_tooltip_text()),
                           this);
    }

    bool holding_ = false;
};

// Keys and mouse buttons, whichever of our windows they go to.
class InputFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
        const bool button = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                            || type == QEvent::MouseButtonDblClick;
        if ((!key && !button) || !target->isWidgetType()) return false;
        const QWidget* window = static_cast<QWidget*>(target)->window();
        const DeskDialog dialog = dialog_of_window(window);
        if (window != main_frame() && dialog == 0) return false;
        if (key) {
            // The ports, the accelerators and the dialogs' own code decide what a key does.
            const auto& pressed = *static_cast<QKeyEvent*>(event);
            if (const auto made = key_event(type == QEvent::KeyPress, pressed.key(), pressed.modifiers(),
                                            pressed.nativeScanCode(), pressed.isAutoRepeat(), dialog)) {
                queue_event(*made);
            }
            return true;
        }
        if (dialog == 0) report_button(*static_cast<QMouseEvent*>(event));
        return false;
    }

private:
    // A click that no widget takes goes on to the widget's parents: it counts once.
    void report_button(const QMouseEvent& click) {
        const bool pressed = click.type() != QEvent::MouseButtonRelease;
        const uint16_t which = click.button() == Qt::LeftButton    ? 0
                               : click.button() == Qt::RightButton ? 1
                                                                   : 2;
        if (which == 2) return;
        const std::array<uint64_t, 3> seen{click.timestamp(), which, pressed};
        if (seen == last_) return;
        last_ = seen;
        queue_event({.kind = DESK_MOUSE_BUTTON, .code = which, .pressed = pressed});
    }

    std::array<uint64_t, 3> last_{};
};

// --- The main frame -------------------------------------------------------------------------------------

MainFrame* frame;
QMenuBar* menu_bar;
QWidget* client;  // the client area, under the menu
std::array<QWidget*, DESK_WINDOW_COUNT> widgets;
std::map<uint16_t, QAction*> menu_actions;  // items, and the submenus' own actions
bool fullscreen_frame;
int open_menus;

DeskCombo* slot_combo() { return static_cast<DeskCombo*>(widgets[DESK_SLOT_COMBO]); }
TimelineBar* timeline_bar() { return static_cast<TimelineBar*>(widgets[DESK_TIMELINE_BAR]); }

bool frame_shown;

// A window manager that is just starting can take the frame's request to be mapped and sit on it:
// openbox reads whatever waits on its connection while it looks over the windows already there, then
// sleeps until more comes, and the frame stays off the screen at the size it was made with. So the
// request is made again, now and then, until the frame is on the screen or a window manager has it in
// hand (it gives the frame a WM_STATE, whether it shows the frame or keeps it iconic).
constexpr int MAP_AGAIN_MS = 500;
QTimer* map_again;

// Whether the frame is mapped or managed; true when there is no X display to ask.
bool frame_placed() {
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return true;
    xcb_connection_t* connection = x11->connection();
    const auto window = static_cast<xcb_window_t>(frame->winId());
    static const xcb_atom_t wm_state = [connection] {
        constexpr std::string_view NAME = "WM_STATE";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, NAME.size(), NAME.data()), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }();
    const xcb_get_window_attributes_cookie_t asked = xcb_get_window_attributes(connection, window);
    const xcb_get_property_cookie_t state =
        xcb_get_property(connection, 0, window, wm_state, XCB_ATOM_ANY, 0, 0);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, asked, nullptr);
    xcb_get_property_reply_t* property = xcb_get_property_reply(connection, state, nullptr);
    const bool mapped = attributes == nullptr || attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    const bool managed = property != nullptr && property->type != xcb_atom_t{XCB_ATOM_NONE};
    std::free(attributes);
    std::free(property);
    return mapped || managed;
}

void map_until_placed() {
    if (map_again != nullptr) return;
    map_again = new QTimer(frame);
    QObject::connect(map_again, &QTimer::timeout, [] {
        if (frame_placed()) {
            map_again->stop();
            return;
        }
        const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_map_window(x11->connection(), static_cast<xcb_window_t>(frame->winId()));
        xcb_flush(x11->connection());
    });
    map_again->start(MAP_AGAIN_MS);
}

int menu_height() { return fullscreen_frame ? 0 : menu_bar->sizeHint().height(); }

// The window manager's border around the windowed frame, as last measured. While the frame changes state
// Qt gives a border of neither state, so it is measured only where the frame has settled: when the front
// end asks for the frame's place before it goes fullscreen.
QMargins decoration;

void build_menu(std::span<const MenuEntry> entries) {
    std::vector<QMenu*> parents;  // the open submenus, one for each level
    for (const MenuEntry& entry : entries) {
        parents.resize(entry.depth);
        QMenu* parent = parents.empty() ? nullptr : parents.back();
        const QString text = to_qt(entry.text);
        switch (entry.kind) {
            case MenuEntry::SUBMENU: {
                QMenu* menu = parent ? parent->addMenu(text) : menu_bar->addMenu(text);
                menu_actions[entry.command] = menu->menuAction();
                parents.push_back(menu);
                if (parent == nullptr) {
                    // The machine waits while a menu is open.
                    QObject::connect(menu, &QMenu::aboutToShow, [] {
                        if (open_menus++ == 0) queue_event({.kind = DESK_MODAL_BEGIN});
                    });
                    QObject::connect(menu, &QMenu::aboutToHide, [] {
                        if (open_menus > 0 && --open_menus == 0) queue_event({.kind = DESK_MODAL_END});
                    });
                }
                break;
            }
            case MenuEntry::ITEM: {
                // The key after the tab is only shown: the front end's accelerators act on it.
                QAction* action = parent ? parent->addAction(text) : menu_bar->addAction(text);
                action->setShortcutContext(Qt::WidgetShortcut);
                const uint16_t command = entry.command;
                QObject::connect(action, &QAction::triggered, [action, command](bool checked) {
                    // The front end sets the check marks itself.
                    if (action->isCheckable()) {
                        const QSignalBlocker quiet(action);
                        action->setChecked(!checked);
                    }
                    queue_event({.kind = DESK_MENU_COMMAND, .code = command});
                });
                menu_actions[command] = action;
                break;
            }
            case MenuEntry::SEPARATOR:
                if (parent) parent->addSeparator();
                break;
        }
    }
}

QWidget* make_widget(DeskWindow which) {
    QWidget* toolbar = widgets[DESK_TOOLBAR];
    QWidget* slot_panel = widgets[DESK_SLOT_PANEL];
    switch (which) {
        case DESK_MAIN_FRAME: return frame;
        case DESK_VIDEO_CHILD: return new VideoChild(client);
        case DESK_TOOLBAR: {
            auto* made = new QWidget(client);
            made->setAutoFillBackground(true);
            return made;
        }
        case DESK_TIMELINE_PANEL:
        case DESK_SLOT_PANEL:
        case DESK_TOOLBAR_FILLER: return new EtchedPanel(toolbar);
        case DESK_TIMELINE_BAR: return new TimelineBar(widgets[DESK_TIMELINE_PANEL]);
        case DESK_SPACER_RIGHT:
        case DESK_SPACER_LEFT: return new QWidget(toolbar);
        case DESK_SLOT_COMBO: return new DeskCombo(slot_panel, 0, DESK_SLOT_COMBO, true);
        case DESK_SAVE_BUTTON:
        case DESK_LOAD_BUTTON: {
            auto* button = new FlatButton(which == DESK_SAVE_BUTTON ? "Save" : "Load", slot_panel);
            button->setFocusPolicy(Qt::NoFocus);
            QObject::connect(button, &QPushButton::clicked, [which] {
                queue_event({.kind = DESK_CONTROL, .code = which, .notice = NOTICE_CLICKED});
            });
            return button;
        }
        case DESK_WINDOW_COUNT: break;
    }
    return nullptr;
}

}  // namespace

void queue_event(const DeskEvent& event) {
    // Windows merges the requests to paint into one; so do we.
    if (event.kind == DESK_REPAINT) {
        for (const DeskEvent& waiting : queued) {
            if (waiting.kind == DESK_REPAINT) return;
        }
    }
    queued.push_back(event);
    if (waiting_loop) waiting_loop->quit();
}

QWidget* main_frame() { return frame; }

QComboBox* make_list(QWidget* parent, DeskDialog dialog, uint16_t code, bool owner_drawn) {
    return new DeskCombo(parent, dialog, code, owner_drawn);
}

// --- The windows -------------------------------------------------------------------------------------

DeskCreateResult desk_create_windows(std::span<const MenuEntry> menu) {
    if (qApp == nullptr) return DESK_REGISTRATION_FAILED;
    QApplication::setWindowIcon(QIcon(":/tovak.ico"));
    qApp->installEventFilter(new InputFilter(qApp));
    frame = new MainFrame;
    menu_bar = new QMenuBar(frame);
    menu_bar->setNativeMenuBar(false);
    build_menu(menu);
    client = new QWidget(frame);
    for (size_t which = 0; which < widgets.size(); ++which) {
        widgets[which] = make_widget(static_cast<DeskWindow>(which));
        if (widgets[which] == nullptr) return DESK_CREATION_FAILED;
    }
    // The toolbar's small widgets take the small font that Windows gives them.
    widgets[DESK_TOOLBAR]->setFont(dialog_font("MS Shell Dlg", 8));
    TimelineBar* bar = timeline_bar();
    bar->setRange(0, 12);
    widgets[DESK_VIDEO_CHILD]->hide();
    return DESK_CREATED;
}

uint64_t desk_native_handle(DeskWindow window) {
    const uint64_t handle = widgets.at(window)->winId();
    // SDL opens its own connection: it must find the window there, at its present size.
    QGuiApplication::sync();
    return handle;
}

void desk_set_client_size(int width, int height) {
    const int menu = menu_height();
    menu_bar->setGeometry(0, 0, width, menu);
    client->setGeometry(0, menu, width, height);
    // A fullscreen frame is the window manager's to size; a resize would take it out of fullscreen.
    if (!fullscreen_frame) frame->setFixedSize(width, height + menu);
}

void desk_place(DeskWindow window, DeskRect rect) {
    // A closed list is as tall as its box; the height it is given is that of the open list.
    if (window == DESK_SLOT_COMBO) rect.height = std::min(rect.height, 22);
    widgets.at(window)->setGeometry(rect.x, rect.y, rect.width, rect.height);
    widgets.at(window)->update();
}

void desk_show(DeskWindow window, bool shown) {
    QWidget* widget = widgets.at(window);
    if (window != DESK_MAIN_FRAME) widget->setAttribute(Qt::WA_ShowWithoutActivating);
    // Once shown, the frame stays on the screen while the front end rebuilds the picture or changes its
    // caption: SDL's drawing fails on a frame that X unmaps and maps again meanwhile.
    if (window == DESK_MAIN_FRAME && !shown && frame_shown) return;
    widget->setVisible(shown);
    if (window == DESK_MAIN_FRAME && shown) {
        frame_shown = true;
        frame->raise();
        frame->activateWindow();
        map_until_placed();
    }
}

void desk_focus_video() {
    if (QApplication::activeModalWidget() == nullptr && frame->isVisible()) frame->activateWindow();
    widgets[DESK_VIDEO_CHILD]->setFocus(Qt::OtherFocusReason);
}

void desk_set_title(std::string_view title) { frame->setWindowTitle(to_qt(title)); }

void desk_set_frame_fullscreen(bool fullscreen) {
    fullscreen_frame = fullscreen;
    menu_bar->setVisible(!fullscreen);
    // The window manager takes the border away and lays the frame over the monitor in one step, and gives
    // both back in one. The X window stays the same, as the video child that SDL draws into needs.
    if (fullscreen) {
        frame->setMinimumSize(0, 0);
        frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    const Qt::WindowStates state = frame->windowState();
    frame->setWindowState(fullscreen ? state | Qt::WindowFullScreen : state & ~Qt::WindowFullScreen);
}

DeskRect desk_frame_placement() {
    if (!fullscreen_frame && frame->windowHandle() != nullptr)
        decoration = frame->windowHandle()->frameMargins();
    const QRect outer = frame->geometry().marginsAdded(decoration);
    return {outer.x(), outer.y(), outer.width(), outer.height()};
}

void desk_set_frame_placement(DeskRect rect) {
    if (fullscreen_frame) return;
    // Placed by its client area, since Qt's own idea of the border lags behind a change of state. So does
    // its idea of where the frame is, and it skips a move to there; the X server is asked all the same.
    const QRect inner = QRect(rect.x, rect.y, rect.width, rect.height).marginsRemoved(decoration);
    frame->setFixedSize(std::max(inner.width(), 1), std::max(inner.height(), 1));
    frame->setGeometry(inner.x(), inner.y(), frame->width(), frame->height());
    if (const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        const uint32_t position[] = {static_cast<uint32_t>(inner.x()), static_cast<uint32_t>(inner.y())};
        xcb_configure_window(x11->connection(), frame->winId(), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                             position);
        xcb_flush(x11->connection());
    }
}

DeskRect desk_monitor_rect() {
    QScreen* screen = frame ? frame->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 640, 480);
    return {area.x(), area.y(), area.width(), area.height()};
}

void desk_show_cursor(bool shown) {
    for (QWidget* widget : {static_cast<QWidget*>(frame), widgets[DESK_VIDEO_CHILD]}) {
        if (shown) {
            widget->unsetCursor();
        } else {
            widget->setCursor(Qt::BlankCursor);
        }
    }
}

// --- The menu ----------------------------------------------------------------------------------------

void desk_menu_check(uint16_t command, bool checked) {
    const auto found = menu_actions.find(command);
    if (found == menu_actions.end() || found->second->menu() != nullptr) return;
    // Only a checked item shows a box, as in a Windows menu.
    found->second->setCheckable(checked);
    found->second->setChecked(checked);
}

void desk_menu_enable(uint16_t command, bool enabled) {
    if (const auto found = menu_actions.find(command); found != menu_actions.end())
        found->second->setEnabled(enabled);
}

void desk_menu_set_text(uint16_t command, std::string_view text) {
    if (const auto found = menu_actions.find(command); found != menu_actions.end())
        found->second->setText(to_qt(text));
}

// --- The toolbar ---------------------------------------------------------------------------------------

void desk_combo_set_items(DeskWindow, std::span<const std::string> items) {
    const QSignalBlocker quiet(slot_combo());
    slot_combo()->clear();
    for (const std::string& item : items) slot_combo()->addItem(to_qt(item));
}

void desk_combo_select(DeskWindow, int item) {
    const QSignalBlocker quiet(slot_combo());
    slot_combo()->setCurrentIndex(item);
}

int desk_combo_selected(DeskWindow) { return slot_combo()->currentIndex(); }
void desk_redraw(DeskWindow window) { widgets.at(window)->update(); }
void desk_enable(DeskWindow window, bool enabled) { widgets.at(window)->setEnabled(enabled); }

void desk_trackbar_set_range(int last) {
    const QSignalBlocker quiet(timeline_bar());
    timeline_bar()->setRange(0, last);
}
void desk_trackbar_set_position(int position) { timeline_bar()->place_thumb(position); }
int desk_trackbar_position() { return timeline_bar()->value(); }

// --- Events --------------------------------------------------------------------------------------------

std::optional<DeskEvent> desk_next_event(unsigned wait_ms) {
    static QElapsedTimer since_threads_freed;
    constexpr int THREAD_LOOK_MS = 250;
    if (!since_threads_freed.isValid() || since_threads_freed.elapsed() >= THREAD_LOOK_MS) {
        free_other_threads();
        since_threads_freed.start();
    }
    if (queued.empty()) QCoreApplication::processEvents();
    if (queued.empty() && wait_ms > 0) {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start(static_cast<int>(wait_ms));
        waiting_loop = &loop;
        loop.exec();
        waiting_loop = nullptr;
    }
    if (queued.empty()) return std::nullopt;
    const DeskEvent event = queued.front();
    queued.pop_front();
    return event;
}

void desk_post_close() { queue_event({.kind = DESK_CLOSE}); }

// --- Boxes and files -----------------------------------------------------------------------------------

void desk_message_box(std::string_view title, std::string_view text, bool warning) {
    QWidget* owner = frame && frame->isVisible() ? frame : nullptr;
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, to_qt(title), to_qt(text),
                    QMessageBox::Ok, owner);
    box.exec();
}

std::optional<std::string> desk_choose_file(std::span<const FileFilter> filters) {
    QStringList names;
    for (const FileFilter& filter : filters) {
        QString patterns = to_qt(filter.patterns);
        patterns.replace(';', ' ');
        // "*.*" is every file on Windows, but only the names with a dot here.
        if (patterns == "*.*") patterns = "*";
        names << to_qt(filter.name) + " (" + patterns + ")";
    }
    const QString chosen = QFileDialog::getOpenFileName(frame, "Open", QString(), names.join(";;"));
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}
