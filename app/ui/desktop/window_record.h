#pragma once
// What the desktop is told of one top-level widget: its record, read from the
// conventions every view follows.
//   identifier   objectName; else a name from its class ("confirmationSheet",
//                "dialog" for a QDialog)
//   label        accessibleName; else the window title
//   title        windowTitle
//   level        the dynamic property "korvix.level" (int); else 101 for a
//                pop-up menu, 3 for a window that stays on top, 0 otherwise
//   frame        its geometry, which is global desktop coordinates
//   alpha        windowOpacity()
//   canBecomeKey it takes the keyboard (takesKeyboard below)
//   popUp        a Qt::Popup: a pop-up or context menu
//   clickThrough Qt::WindowTransparentForInput, or WA_TransparentForMouseEvents
//                on the window itself
//   elements     every visible descendant with an objectName (other than Qt's
//                own "qt_..." names) or a label (accessible name, else a
//                button's, label's or group's text, without mnemonic marks
//                where the toolkit reads them so), but none hidden from
//                VoiceOver (voice_over.h) nor inside one, the rows shown by item
//                views (unless the view lists its own, element_source.h), a
//                tab bar's tabs (identifier: the tab's data), a
//                menu's items (identifier: the action's objectName), and the
//                items of painted widgets (element_source.h); a widget
//                scrolled out of a scroll area's view is listed too, whole
//                and not hittable, with the area it scrolls in
//   titled       a plain window (Qt::Window, not frameless): a document window
//                that the desktop draws with a title bar

#include <QRect>
#include <QString>
#include <cstdint>

#include "app/core/ports/app_windows_port.h"

class QWidget;

namespace korvix_ui::desktop {

// The window levels the bridge gives windows that do not say theirs.
inline constexpr int floatingLevel = 3;
// An application-modal dialog: as macOS keeps a modal panel, above the
// application's other windows, which it blocks.
inline constexpr int modalPanelLevel = 8;
inline constexpr int popUpMenuLevel = 101;

// Whether the desktop shows this top-level widget at all (tool tips and the
// like are left out).
bool isDesktopWindow(const QWidget* widget);

QString windowIdentifier(const QWidget* window);
int windowLevel(const QWidget* window);
bool isClickThrough(const QWidget* window);
// Whether a click may make the window key (it takes the keyboard).
bool takesKeyboard(const QWidget* window);

// The window a window-modal dialog is a sheet of (its parent's window), or none.
QWidget* sheetOwner(const QWidget* window);
// Where a sheet of `size` stands on its window's `frame`: centred across it,
// hanging from its top edge, under the title bar.
QRect sheetFrame(const QRect& frame, const QSize& size);

korvix_app::ports::AppWindowRecord describeWindow(const QWidget* window, std::uint64_t id, bool key);

}  // namespace korvix_ui::desktop
