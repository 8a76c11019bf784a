/*
 * Mirrors the application's top-level widgets to a desktop behind a port, and turns the desktop's
 * events back into Qt input. Outwards, an application-wide event filter marks tracked windows as
 * changed, and tasks on the main executor then send the records and pictures that differ from the
 * last ones sent. Inwards, deliver() feeds pointer, wheel, key and activation events into Qt's
 * window system interface. Both directions share the windows_ table, which also decides which
 * window or sheet holds the keyboard.
 */
#include "app/ui/desktop/desktop_bridge.h"

#include <QApplication>
#include <QBuffer>
#include <QPixmap>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include "app/ui/desktop/mac_keys.h"
#include "app/ui/desktop/pointer_monitor.h"
#include "app/ui/desktop/voice_over.h"
#include "app/ui/desktop/window_record.h"

namespace korvix_ui::desktop {

namespace ports = korvix_app::ports;
using Kind = ports::AppWindowEventKind;
using Delivery = QWindowSystemInterface::SynchronousDelivery;

namespace {

// The port takes a plain function and a context pointer. The context is the bridge registered in
// the constructor, and the destructor clears the handler before the bridge is gone.
void onDesktopEvent(const ports::AppWindowEvent& event, void* context) {
    static_cast<DesktopBridge*>(context)->deliver(event);
}

// The encoded bytes serve twice: they are what the desktop receives, and flushImages compares them
// with the last ones sent to skip a picture that has not changed.
std::vector<std::uint8_t> pngOf(const QPixmap& pixels) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Fast compression: the pictures are sent at once and drawn once.
    pixels.save(&buffer, "PNG", 80);
    return {bytes.begin(), bytes.end()};
}

}  // namespace

DesktopBridge::DesktopBridge(ports::AppWindowsPort& port, korvix_app::runtime::Executor& main, QObject* parent)
    : QObject(parent), port_(port), main_(main) {
    // Installed on the application object, the filter sees events of all widgets, so windows need
    // no registration of their own.
    qApp->installEventFilter(this);
    port_.setEventHandler(&onDesktopEvent, this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &DesktopBridge::focusMoved);
    // Windows shown before the bridge came.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (isDesktopWindow(widget) && widget->isVisible()) markImage(widget);
}

// Tasks still queued on the executor hold weak pointers to alive_ and do nothing once it has gone
// with this object. Windows whose record was never sent are unknown to the desktop and need no
// removal.
DesktopBridge::~DesktopBridge() {
    *alive_ = false;
    qApp->removeEventFilter(this);
    port_.setEventHandler(nullptr, nullptr);
    for (auto& [key, tracked] : windows_)
        if (tracked.everSent) port_.removeWindow(tracked.id);
}

// Returns 0 for a window that is not tracked, so 0 must not be used as a real id.
std::uint64_t DesktopBridge::windowId(const QWidget* window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? 0 : it->second.id;
}

// Gives the window's entry, creating it with a fresh id on first sight. The loop over windows_
// calls markRecord, which comes back here, but only for widgets already in the table, so nothing
// is inserted while the loop runs.
DesktopBridge::Tracked* DesktopBridge::track(QWidget* window) {
    auto [it, added] = windows_.try_emplace(window);
    if (added) {
        it->second.id = nextId_++;
        it->second.widget = window;
        connect(window, &QObject::destroyed, this, [this](QObject* gone) { forget(gone); });
        connect(window, &QObject::objectNameChanged, this, [this, window] { markRecord(window); });
        // A sheet shown before its window names that window once it is known.
        for (auto& [key, tracked] : windows_)
            if (tracked.widget && tracked.widget->parentWidget() && tracked.widget->parentWidget()->window() == window)
                markRecord(tracked.widget);
    }
    return &it->second;
}

// Gives null for an unknown id and also for an entry whose widget has already been destroyed, so
// callers can use the widget of what they get.
DesktopBridge::Tracked* DesktopBridge::find(std::uint64_t id) {
    for (auto& [key, tracked] : windows_)
        if (tracked.id == id) return tracked.widget ? &tracked : nullptr;
    return nullptr;
}

// Called from the destroyed signal, when the widget part of the object is already gone. The
// pointer may serve only as a key into the table.
void DesktopBridge::forget(QObject* window) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    if (it->second.everSent) port_.removeWindow(it->second.id);
    windows_.erase(it);
}

void DesktopBridge::markRecord(QWidget* window) {
    track(window)->recordDirty = true;
    scheduleRecords();
}

void DesktopBridge::markImage(QWidget* window) {
    Tracked* tracked = track(window);
    tracked->recordDirty = true;  // what a window shows is also what its elements say
    tracked->imageDirty = true;
    scheduleRecords();
    scheduleImages();
}

// Many marks in one turn lead to a single flush, because the flag stays up until flushRecords
// lowers it.
void DesktopBridge::scheduleRecords() {
    if (recordsScheduled_) return;
    recordsScheduled_ = true;
    main_.post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) flushRecords();
    });
}

// Waits for imageDelay, so a burst of repaints costs one rendering, taken at the end of the wait.
void DesktopBridge::scheduleImages() {
    if (imagesScheduled_) return;
    imagesScheduled_ = true;
    main_.postAfter(imageDelay, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) flushImages();
    });
}

// A window with a sheet in front is not key even while Qt gives it the focus, since the keys
// belong to the sheet.
bool DesktopBridge::isKey(const QWidget* window) const {
    const QWindow* focus = QGuiApplication::focusWindow();
    return focus && focus == window->windowHandle() && takesKeyboard(window) && !frontSheetOf(window);
}

// Picks the visible sheet of this window that came forward last, by the highest stackedAt. Sheets
// that take no keys are passed over, and so are those not tracked yet.
QWidget* DesktopBridge::frontSheetOf(const QWidget* window) const {
    const Tracked* front = nullptr;
    for (const auto& [key, tracked] : windows_) {
        const QWidget* sheet = tracked.widget;
        if (!sheet || sheet == window || !sheet->isVisible() || sheetOwner(sheet) != window || !takesKeyboard(sheet))
            continue;
        if (!front || tracked.stackedAt > front->stackedAt) front = &tracked;
    }
    return front ? front->widget.data() : nullptr;
}

// Follows sheets upon sheets: if A has sheet B and B has sheet C, the holder is C. A window
// without sheets is its own holder, so the result is not null for a window that exists.
QWidget* DesktopBridge::keyHolder(QWidget* window) const {
    QWidget* holder = window;
    while (QWidget* sheet = frontSheetOf(holder)) holder = sheet;
    return holder;
}

// nextStack_ only grows, so of two windows the one with the larger number came forward later.
void DesktopBridge::cameForward(QWidget* window) { track(window)->stackedAt = nextStack_++; }

// Gives 0 both for a window without an owner and for one whose owner is not tracked yet. In the
// second case track() marks the sheet again once its owner appears.
std::uint64_t DesktopBridge::sheetParent(const QWidget* window) const {
    const QWidget* owner = sheetOwner(window);
    if (!owner) return 0;
    const auto it = windows_.find(owner);
    return it == windows_.end() ? 0 : it->second.id;
}

void DesktopBridge::placeSheet(QWidget* sheet) {
    // As macOS attaches a sheet to its window, wherever the toolkit put it.
    const QWidget* owner = sheetOwner(sheet);
    if (!owner || !sheet->isVisible()) return;
    // The comparison below ends a loop: setGeometry causes move and resize events, which come back
    // through eventFilter to this placement, and a sheet already in its frame is left alone.
    const QRect frame = sheetFrame(owner->geometry(), sheet->size());
    if (sheet->geometry() != frame) sheet->setGeometry(frame);
}

// Sheets of a sheet follow by themselves, because moving a sheet raises a Move event that brings
// the filter back here for it.
void DesktopBridge::placeSheetsOf(const QWidget* window) {
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != window && sheetOwner(other) == window) placeSheet(other);
}

void DesktopBridge::flushRecords() {
    // Lowered before the work starts, so a mark made while records are being described schedules
    // another flush and is not lost.
    recordsScheduled_ = false;
    for (auto& [key, tracked] : windows_) {
        if (!tracked.recordDirty || !tracked.widget) continue;
        tracked.recordDirty = false;
        ports::AppWindowRecord record = describeWindow(tracked.widget, tracked.id, isKey(tracked.widget));
        record.parent = sheetParent(tracked.widget);
        // An unchanged record is skipped, but a window's first one goes out whatever it holds, as
        // the desktop has to learn of the window.
        if (tracked.everSent && record == tracked.sent) continue;
        port_.setWindow(record);
        tracked.sent = std::move(record);
        tracked.everSent = true;
        ++counts_.records;
    }
    // Sent after the records, so the desktop already knows the element the cursor is on.
    sendVoiceOverCursor();
}

void DesktopBridge::sendVoiceOverCursor() {
    QWidget* element = voiceOverCursor_;
    // Taken and cleared before the checks: a cursor on an element that is hidden, unnamed or in a
    // window not yet sent is dropped and not tried again later.
    voiceOverCursor_ = nullptr;
    if (!element || element->objectName().isEmpty() || !element->isVisible()) return;
    const auto it = windows_.find(element->window());
    if (it == windows_.end() || !it->second.everSent) return;
    port_.postFocusChange(it->second.id, element->objectName().toStdString());
}

void DesktopBridge::flushImages() {
    imagesScheduled_ = false;
    flushRecords();  // the desktop knows a window before it gets its pixels
    for (auto& [key, tracked] : windows_) {
        QWidget* window = tracked.widget;
        // A hidden or empty window keeps its imageDirty flag, so its picture is still due at a
        // later flush once it can be drawn.
        if (!tracked.imageDirty || !window || !window->isVisible() || window->size().isEmpty()) continue;
        tracked.imageDirty = false;
        // grab() paints the widgets, and those paint events pass through eventFilter. Without the
        // flag each picture would mark its window as changed and call for the next one without
        // end.
        rendering_ = true;  // the picture's own paint events change nothing
        const QPixmap pixels = window->grab();
        rendering_ = false;
        ++counts_.renders;
        std::vector<std::uint8_t> png = pngOf(pixels);
        // Repainting often yields the same picture. Such a rendering counts in renders but not in
        // images, and nothing is sent.
        if (png == tracked.sentPng) continue;
        port_.setWindowImage(tracked.id, {pixels.width(), pixels.height(), png});
        tracked.sentPng = std::move(png);
        ++counts_.images;
    }
}

// Gives null for no window and for a window that does not belong to a top-level widget, so callers
// must check the result.
QWidget* DesktopBridge::topLevelOf(const QWindow* window) {
    if (!window) return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window) return widget;
    return nullptr;
}

void DesktopBridge::focusMoved(QWindow* now) {
    // A focus change alters the key state of the window losing it as well as the one gaining it.
    // Marking all of them is cheap, because unchanged records are not sent.
    for (auto& [key, tracked] : windows_) tracked.recordDirty = true;
    scheduleRecords();
    QWidget* widget = topLevelOf(now);
    if (!now || !widget || !isDesktopWindow(widget)) {
        // Losing the focus altogether forgets the last key window. Moving to a window that is not
        // a desktop window keeps it.
        if (!now) lastKey_ = nullptr;
        return;
    }
    if (!takesKeyboard(widget)) {
        keepFocusOff(now, widget->windowType() == Qt::Popup);
        return;
    }
    if (frontSheetOf(widget)) {
        handToSheet(now);
        return;
    }
    // Reached only by a window that takes keys and has no sheet in front, so lastKey_ is one that
    // keepFocusOff can hand the activation back to.
    lastKey_ = now;
    cameForward(widget);
}

void DesktopBridge::handToSheet(QWindow* window) {
    // Decided when the turn comes, as the toolkit finishes activating the window first.
    QPointer<QWindow> asked = window;
    main_.post([this, asked, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock() || !asked || QGuiApplication::focusWindow() != asked) return;
        QWidget* widget = topLevelOf(asked);
        QWidget* holder = widget ? keyHolder(widget) : nullptr;
        // By the time the task runs, the sheet may have closed or the focus moved on, and then
        // nothing is left to hand over. Activating the holder leads to focusMoved again, which
        // records it as the last key window since no sheet stands in front of it.
        if (!holder || holder == widget || !holder->windowHandle()) return;
        holder->raise();
        QWindowSystemInterface::handleWindowActivated<Delivery>(holder->windowHandle(), Qt::OtherFocusReason);
    });
}

void DesktopBridge::keepFocusOff(QWindow* window, bool popUp) {
    // Some platforms activate every window they show. A window that takes no
    // keys hands the activation back to the key window before it; a pop-up
    // menu takes the keys while it shows all the same, its window staying key.
    // Decided when the turn comes: a window that took the keys meanwhile keeps them.
    QPointer<QWindow> intruder = window;
    main_.post([this, intruder, popUp, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock() || !intruder || QGuiApplication::focusWindow() != intruder) return;
        // Without a visible last key window a pop-up keeps the focus, while for other windows the
        // null below takes the focus away from the application.
        QWindow* back = lastKey_ && lastKey_->isVisible() ? lastKey_.data() : nullptr;
        if (!back && popUp) return;
        QWindowSystemInterface::handleWindowActivated<Delivery>(back, Qt::OtherFocusReason);
    });
}

// Returns true only for the VoiceOver cursor event, which is meant for the bridge alone. Other
// events are merely observed and go on to their widgets.
bool DesktopBridge::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == VoiceOverCursorEvent::eventType()) {
        QWidget* element = static_cast<VoiceOverCursorEvent*>(event)->element();
        if (!element || !windows_.count(element->window())) return true;  // a window the desktop never saw
        // Kept until the next flush. Marking the window's record makes sure that a flush comes,
        // even if the window itself has not changed.
        voiceOverCursor_ = element;
        markRecord(element->window());
        return true;
    }
    switch (event->type()) {
        case QEvent::Paint:
            if (!rendering_) {
                QWidget* window = widget->window();
                if (isDesktopWindow(window)) markImage(window);
            }
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Resize:
            if (widget->isWindow() && isDesktopWindow(widget)) {
                // A hidden window has no place to keep, but a shown or resized one may be a sheet,
                // an owner of sheets, or both.
                if (event->type() != QEvent::Hide) {
                    placeSheet(widget);
                    placeSheetsOf(widget);
                }
                if (event->type() == QEvent::Show) cameForward(widget);
                markImage(widget);
                Tracked* tracked = track(widget);
                // The native window may not exist at the first of these events, so this is tried
                // each time until there is one. The flag keeps the signal from being connected
                // twice.
                if (QWindow* handle = widget->windowHandle(); handle && !tracked->watchesOpacity) {
                    tracked->watchesOpacity = true;
                    connect(handle, &QWindow::opacityChanged, this, [this, widget] { markRecord(widget); });
                }
            } else if (!widget->isWindow()) {
                // A child shown or hidden changes the elements even before it paints.
                QWidget* window = widget->window();
                // Only windows already in the table are marked; a new one enters it through its
                // own show or paint event.
                if (isDesktopWindow(window) && windows_.count(window)) markRecord(window);
            }
            break;
        case QEvent::Move:
            if (widget->isWindow() && isDesktopWindow(widget)) placeSheetsOf(widget);
            [[fallthrough]];
        case QEvent::WindowTitleChange:
        case QEvent::WindowStateChange:
        case QEvent::DynamicPropertyChange:
        case QEvent::EnabledChange:
            if (widget->isWindow() && isDesktopWindow(widget) && windows_.count(widget)) markRecord(widget);
            break;
        default:
            break;
    }
    return false;
}

// Does nothing for the window that already has the focus, so a click inside the key window causes
// no second activation.
void DesktopBridge::activate(QWindow* window, Qt::FocusReason reason) {
    if (QGuiApplication::focusWindow() == window) return;
    QWindowSystemInterface::handleWindowActivated<Delivery>(window, reason);
}

// True while a visible desktop window that accepts keys has the focus. A focus window that was
// just hidden does not count, which lets the desktop choose the next one.
bool DesktopBridge::keysTaken() {
    const QWindow* focus = QGuiApplication::focusWindow();
    const QWidget* holder = topLevelOf(focus);
    return focus && focus->isVisible() && holder && takesKeyboard(holder);
}

void DesktopBridge::deliver(const ports::AppWindowEvent& event) {
    // Handled before the lookup, since this event concerns the whole application and not one of
    // its windows.
    if (event.kind == Kind::pressOutside) {
        // Another application takes the click: Korvix's key window stops being key,
        // and an open pop-up menu closes as it does for any click outside it.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (QGuiApplication::focusWindow()) QWindowSystemInterface::handleWindowActivated<Delivery>(nullptr);
        Q_EMIT PointerMonitor::instance().pressedOutside(QPointF(event.location.x, event.location.y));
        return;
    }
    Tracked* tracked = find(event.window);
    // An event can arrive for a window that has been destroyed since the desktop sent it. It is
    // dropped here, as is one for an id that was never given out.
    if (!tracked || !tracked->widget) return;
    QWidget* widget = tracked->widget;
    QWindow* window = widget->windowHandle();
    if (!window) return;
    const QPointF global(event.location.x, event.location.y);
    // The desktop speaks in global coordinates. With the widget at (100, 50), a pointer at (120,
    // 80) is local (20, 30).
    const QPointF local = global - QPointF(widget->geometry().topLeft());
    const Qt::KeyboardModifiers modifiers = qtModifiers(event.modifierFlags);
    const ulong time = ulong(event.timestampMs);
    const Qt::MouseButton button = event.button == ports::PointerButton::right ? Qt::RightButton : Qt::LeftButton;
    switch (event.kind) {
        case Kind::pointerEntered:
            QWindowSystemInterface::handleEnterEvent<Delivery>(window, local, global);
            break;
        case Kind::pointerExited:
            QWindowSystemInterface::handleLeaveEvent<Delivery>(window);
            break;
        case Kind::pointerMoved:
        case Kind::pointerDragged:
            // Moves and drags go the same way. What makes a drag for Qt is buttons_, which
            // remembers what went down and has not come up yet.
            QWindowSystemInterface::handleMouseEvent<Delivery>(window, time, local, global, buttons_, Qt::NoButton,
                                                               QEvent::MouseMove, modifiers);
            break;
        case Kind::pointerDown:
            if (takesKeyboard(widget)) {
                activate(window, Qt::MouseFocusReason);
                // The desktop hears of the new key window before the release
                // acts on it: a window made key and closed by one click passes
                // the keys on.
                flushRecords();
            }
            buttons_ |= button;
            QWindowSystemInterface::handleMouseEvent<Delivery>(window, time, local, global, buttons_, button,
                                                               QEvent::MouseButtonPress, modifiers);
            break;
        case Kind::pointerUp:
            // Cleared before the event is sent, because Qt expects the button list of a release
            // without the one let go, just as the list of a press includes the new one.
            buttons_ &= ~button;
            QWindowSystemInterface::handleMouseEvent<Delivery>(window, time, local, global, buttons_, button,
                                                               QEvent::MouseButtonRelease, modifiers);
            break;
        case Kind::scrollWheel:
            // Scroll amounts count in wheel steps and Qt wants 120 for each: 1 becomes 120 and 0.5
            // becomes 60. Fractions of a unit are cut off by the conversion to int.
            QWindowSystemInterface::handleWheelEvent(window, time, local, global, QPoint(),
                                                     QPoint(int(event.scrollX * int(QWheelEvent::DefaultDeltasPerStep)),
                                                            int(event.scrollY * int(QWheelEvent::DefaultDeltasPerStep))),
                                                     modifiers);
            QWindowSystemInterface::flushWindowSystemEvents();  // wheel events have no synchronous form
            break;
        case Kind::keyDown:
        case Kind::keyUp: {
            const QString typed = QString::fromStdString(event.characters);
            QWindowSystemInterface::handleKeyEvent<Delivery>(
                window, time, event.kind == Kind::keyDown ? QEvent::KeyPress : QEvent::KeyRelease,
                qtKey(event.keyCode, typed), modifiers, typed, event.isRepeat);
            break;
        }
        // Does nothing while a window of the application already holds the keys, so a late message
        // cannot take the focus away from a window opened in the meantime.
        case Kind::madeKey:
            // The desktop's pick, unless a window took the keys since it closed;
            // its sheet in front, should one have come meanwhile.
            if (!keysTaken() && widget->isVisible() && takesKeyboard(widget)) {
                QWidget* holder = keyHolder(widget);
                if (QWindow* handle = holder->windowHandle()) activate(handle, Qt::ActiveWindowFocusReason);
            }
            break;
        // Already handled above, so this case is not reached.
        case Kind::pressOutside:
            break;
    }
}

}  // namespace korvix_ui::desktop
