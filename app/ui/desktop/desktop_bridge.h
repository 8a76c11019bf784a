#pragma once
// Korvix's own windows as windows of the desktop, with no code in the views.
// The bridge watches every top-level widget of the application (one
// application-wide event filter): when one is shown, hidden, moved, resized,
// repainted, activated, renamed or faded, it tells the desktop the window's
// record (window_record.h) once the event loop comes round, and its pixels a
// moment later, only when something changed: while nothing changes it sends
// nothing and costs nothing.
//
// The desktop hands back the input that lands on those windows, and the
// bridge delivers it to Qt as the platform would (QWindowSystemInterface), so
// press, release, click, double click, enter, leave, wheel, focus, key events
// and shortcuts behave as Qt's own: the pointer over a window goes to the
// widget under it; a press on a window that takes the keyboard makes it the
// key window; keys go to the key window's focus widget; a press outside every
// window of the application ends the key window, closes an open pop-up and is
// told through PointerMonitor (pointer_monitor.h).
//
// Key state follows the desktop: a window with Qt::WindowDoesNotAcceptFocus is
// never key, even where the Qt platform activates every window it shows; a
// pop-up menu is never key either: it takes the keys while it shows, and the
// window it opened from stays key, as on macOS. A window with a sheet is never
// key: its sheet in front is, whatever brought the window forward (a click, a
// link, a menu command). Which window is key after the key window closes is
// the desktop's to say (AppWindowEventKind::madeKey).
//
// A view's request to move the VoiceOver cursor (voice_over.h) goes to the
// desktop right after the window's record, so the desktop already lists the
// element the cursor lands on.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "app/core/ports/app_windows_port.h"
#include "app/core/runtime/executor.h"

class QWidget;
class QWindow;

namespace korvix_ui::desktop {

class DesktopBridge final : public QObject {
public:
    // How long after a repaint the pixels go: repaints in between are sent once.
    static constexpr std::chrono::milliseconds imageDelay{40};

    DesktopBridge(korvix_app::ports::AppWindowsPort& port, korvix_app::runtime::Executor& main,
                  QObject* parent = nullptr);
    ~DesktopBridge() override;

    // What was sent, for tests and measurements.
    struct Counts {
        std::uint64_t records = 0;
        std::uint64_t images = 0;
        std::uint64_t renders = 0;  // pictures drawn (a picture like the last is not sent)
    };
    Counts counts() const { return counts_; }
    // The desktop's id of a window the bridge knows; 0 otherwise.
    std::uint64_t windowId(const QWidget* window) const;

    // An event for one of the windows, as the desktop sends it.
    void deliver(const korvix_app::ports::AppWindowEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tracked {
        std::uint64_t id = 0;
        QPointer<QWidget> widget;
        bool recordDirty = true;
        bool imageDirty = true;
        bool everSent = false;
        bool watchesOpacity = false;
        // When it last came forward (shown, or made key): the later, the further in front.
        std::uint64_t stackedAt = 0;
        korvix_app::ports::AppWindowRecord sent;
        std::vector<std::uint8_t> sentPng;
    };

    Tracked* track(QWidget* window);
    Tracked* find(std::uint64_t id);
    void markRecord(QWidget* window);
    void markImage(QWidget* window);
    void scheduleRecords();
    void scheduleImages();
    void flushRecords();
    void flushImages();
    void sendVoiceOverCursor();
    void forget(QObject* window);
    bool isKey(const QWidget* window) const;
    // The sheet of `window` in front that takes keys, else none.
    QWidget* frontSheetOf(const QWidget* window) const;
    // The window that holds the keys for `window`: its sheet in front (and
    // that sheet's own sheet in front, and so on), else the window.
    QWidget* keyHolder(QWidget* window) const;
    void cameForward(QWidget* window);
    // The desktop's number for the window a window-modal sheet belongs to, else 0.
    std::uint64_t sheetParent(const QWidget* window) const;
    // A sheet stands centred across its window under the title bar, and moves with it.
    void placeSheet(QWidget* sheet);
    void placeSheetsOf(const QWidget* window);
    static QWidget* topLevelOf(const QWindow* window);
    // Qt's key window changed: a window that takes no keys hands them back,
    // and a window with a sheet hands them to its sheet.
    void focusMoved(QWindow* now);
    void handToSheet(QWindow* window);
    void keepFocusOff(QWindow* window, bool popUp);
    // Whether a shown window that takes keys is key now.
    static bool keysTaken();
    void activate(QWindow* window, Qt::FocusReason reason);

    korvix_app::ports::AppWindowsPort& port_;
    korvix_app::runtime::Executor& main_;
    std::map<const QObject*, Tracked> windows_;
    // The element the VoiceOver cursor goes to with the next records.
    QPointer<QWidget> voiceOverCursor_;
    std::uint64_t nextId_ = 1;
    std::uint64_t nextStack_ = 1;
    bool recordsScheduled_ = false;
    bool imagesScheduled_ = false;
    bool rendering_ = false;
    Qt::MouseButtons buttons_;
    // The window that last became key rightly, to go back to when the platform
    // activates one that may not be key; none once no window of the
    // application is key.
    QPointer<QWindow> lastKey_;
    Counts counts_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace korvix_ui::desktop
