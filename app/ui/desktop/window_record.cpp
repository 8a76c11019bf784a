/*
 * Turns a live top-level widget into the record the desktop receives: facts about the window, and
 * for a visible one a flat list of the elements in it. describeWindow reads the window's own
 * state, then walks its descendants recursively; rows, tabs, menu entries and painted items, which
 * are no widgets, are added from the widget that draws them. Positions are worked out in a
 * widget's own coordinates and made global as the element is built. Widgets scrolled out of view
 * take a separate path that carries their viewport along. No state is kept between calls.
 */
#include "app/ui/desktop/window_record.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextDocumentFragment>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include "app/ui/desktop/element_source.h"
#include "app/ui/desktop/voice_over.h"
#include "app/ui/theme/action_text.h"

namespace korvix_ui::desktop {

namespace ports = korvix_app::ports;
using theme::withoutMnemonics;

namespace {

// Rows listed per item view at most: enough for any list a view shows at once.
constexpr int maxRowsPerView = 200;

std::string text(const QString& s) { return s.toStdString(); }

// `local` is in the coordinates of `widget`, so callers must pass the widget their rectangle was
// measured in: a row's rectangle goes with the viewport, not with the view. Only the origin is
// mapped; the size is taken over as it is.
korvix_app::geometry::Rect globalRect(const QWidget* widget, const QRectF& local) {
    const QPointF origin = widget->mapToGlobal(QPointF(0, 0));
    return {origin.x() + local.x(), origin.y() + local.y(), local.width(), local.height()};
}

// The part of the widget inside all its ancestors up to its window, in its own
// coordinates, whether or not its children cover it; empty when none is.
QRect insideAncestors(const QWidget* widget) {
    // The area climbs one parent at a time and is cut by each, while `offset` sums the steps so
    // the result can be moved back. A 100x20 widget at (-30, 5) in a 200x100 window becomes (0, 5,
    // 70x20) there, and (30, 0, 70x20) in its own coordinates.
    QRect area = widget->rect();
    QPoint offset;
    // Stops at the window, which has no ancestor to cut it; below it parentWidget() is not null,
    // since a widget without a parent is itself a window.
    for (const QWidget* w = widget; !w->isWindow(); w = w->parentWidget()) {
        offset += w->pos();
        area = area.translated(w->pos()).intersected(w->parentWidget()->rect());
        if (area.isEmpty()) return {};
    }
    return area.translated(-offset);
}

// Folds Qt's roles into the smaller set of words the record uses: a table and a tree are both
// "list", and a role with no case here becomes "group".
std::string roleWord(QAccessible::Role role) {
    switch (role) {
        case QAccessible::Button: return "button";
        case QAccessible::CheckBox: return "checkbox";
        case QAccessible::RadioButton: return "radio";
        case QAccessible::StaticText: return "staticText";
        case QAccessible::Heading: return "heading";
        case QAccessible::EditableText:
        case QAccessible::SpinBox:
            return "textField";
        case QAccessible::Slider: return "slider";
        case QAccessible::List:
        case QAccessible::Table:
        case QAccessible::Tree:
            return "list";
        case QAccessible::ListItem:
        case QAccessible::Row:
        case QAccessible::TreeItem:
            return "row";
        case QAccessible::PageTab: return "tab";
        case QAccessible::ComboBox:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
            return "popUpButton";
        case QAccessible::Graphic: return "image";
        case QAccessible::ProgressBar: return "progress";
        case QAccessible::ScrollBar: return "scrollBar";
        case QAccessible::MenuItem: return "menuItem";
        case QAccessible::Link: return "link";
        default: return "group";
    }
}

// Plain text of a label, whatever its format.
QString plainText(const QLabel* label) {
    const QString shown = label->text();
    // AutoText is settled by Qt::mightBeRichText, so markup is stripped where it is taken for
    // HTML, while a PlainText label keeps its angle brackets.
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(shown)))
        return QTextDocumentFragment::fromHtml(shown).toPlainText();
    return shown;
}

QString identifierOf(const QWidget* widget) {
    const QString name = widget->objectName();
    // Qt names its internal widgets with this prefix; they count as unnamed, so such a widget is
    // listed only if it has a label.
    return name.startsWith(QLatin1String("qt_")) ? QString() : name;
}

// `scrolledOutOf`: the viewport of the scroll area the widget is scrolled out
// of; it is then listed whole and not hittable.
void addWidgetElement(const QWidget* widget, std::vector<ports::WindowElement>& out,
                      const QWidget* scrolledOutOf = nullptr) {
    const QString identifier = identifierOf(widget);
    QString label = widget->accessibleName();
    QString value;
    std::optional<bool> checked, selected;
    // The first matching class decides the value, and a given accessible name wins over the text
    // shown. Fields such as line edits and combo boxes fill the value but not the label, so
    // without an accessible name or identifier they are dropped below.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (label.isEmpty()) label = withoutMnemonics(button->text());
        if (button->isCheckable()) {
            checked = button->isChecked();
            value = button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        }
    } else if (const auto* l = qobject_cast<const QLabel*>(widget)) {
        // A label with a buddy marks its mnemonic with "&", as stock dialogs' labels do.
        value = l->buddy() ? withoutMnemonics(plainText(l)) : plainText(l);
        if (label.isEmpty()) label = value;
    } else if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        // displayText() follows the echo mode, so a password field yields its mask characters and
        // not what was typed.
        value = line->displayText();
    } else if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        value = rich->toPlainText();
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        value = plain->toPlainText();
    } else if (const auto* slider = qobject_cast<const QAbstractSlider*>(widget)) {
        value = QString::number(slider->value());
    } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) {
        value = spin->text();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        value = combo->currentText();
    } else if (const auto* bar = qobject_cast<const QProgressBar*>(widget)) {
        value = QString::number(bar->value());
    } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        if (label.isEmpty()) label = withoutMnemonics(group->title());
        if (group->isCheckable()) checked = group->isChecked();
    }
    // Nothing to find the widget by, so it is not listed; its children are still visited, because
    // the walk is done by addElements.
    if (identifier.isEmpty() && label.isEmpty()) return;

    std::string role;
    // A role set by the view comes before Qt's; if it is empty, the accessible interface is asked,
    // which is how a widget marked as heading comes out as "heading".
    if (const QVariant custom = widget->property("korvix.role"); custom.isValid()) role = text(custom.toString());
    if (role.empty()) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
        role = accessible ? roleWord(accessible->role()) : "group";
    }
    // Replaces the value read above even when the custom one is empty, as the test is whether the
    // property exists.
    if (const QVariant custom = widget->property("korvix.value"); custom.isValid()) value = custom.toString();
    if (const QVariant custom = widget->property("korvix.selected"); custom.isValid()) selected = custom.toBool();

    std::vector<std::string> actions;
    for (const QAction* action : voiceOverActions(widget)) actions.push_back(text(action->text()));

    // A widget partly in view reports the box around its visible part. One that is scrolled out
    // has no visible region, so its full rectangle is given instead.
    const QRect shown = scrolledOutOf ? widget->rect() : widget->visibleRegion().boundingRect();
    ports::WindowElement element{text(identifier), role,     text(label), text(value), globalRect(widget, shown),
                                 widget->isEnabled(), checked, selected, std::move(actions)};
    if (scrolledOutOf) {
        element.hittable = false;
        // The viewport's own region excludes the content covering it: its place is what counts.
        element.scrollViewport = globalRect(scrolledOutOf, insideAncestors(scrolledOutOf));
    }
    out.push_back(std::move(element));
}

// Reads rows from the model rather than from widgets, as an item view paints them. Only column 0
// of the root index's direct children is visited, so the nested rows of a tree are not listed.
void addRows(const QAbstractItemView* view, std::vector<ports::WindowElement>& out) {
    const QAbstractItemModel* model = view->model();
    if (!model) return;
    const QWidget* viewport = view->viewport();
    const QRect area = viewport->rect();
    int listed = 0;
    // The limit counts listed rows, not visited ones: with rows 0 to 499 above the view, row 500
    // is still the first to be listed.
    for (int row = 0; row < model->rowCount(view->rootIndex()) && listed < maxRowsPerView; ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        // visualRect() is in viewport coordinates and empty for a row that is not shown; cutting
        // it by the viewport leaves the visible part of a row at the edge.
        const QRect at = view->visualRect(index).intersected(area);
        if (at.isEmpty()) continue;
        QString label = index.data(Qt::AccessibleTextRole).toString();
        if (label.isEmpty()) label = index.data(Qt::DisplayRole).toString();
        const bool isSelected = view->selectionModel() && view->selectionModel()->isSelected(index);
        out.push_back({"", "row", text(label), text(label), globalRect(viewport, at),
                       view->isEnabled() && (model->flags(index) & Qt::ItemIsEnabled), std::nullopt, isSelected});
        ++listed;
    }
}

// A menu's items and a tab bar's tabs are painted by their widget, not widgets of their own.
void addMenuItems(const QMenu* menu, std::vector<ports::WindowElement>& out) {
    // Separators, hidden actions and those without a place in the menu are skipped. The
    // highlighted item gets selected = true, the others no value at all rather than false.
    for (QAction* action : menu->actions()) {
        const QRect at = menu->actionGeometry(action);
        if (action->isSeparator() || !action->isVisible() || at.isEmpty()) continue;
        std::optional<bool> checked;
        if (action->isCheckable()) checked = action->isChecked();
        out.push_back({text(action->objectName()), "menuItem", text(withoutMnemonics(action->text())), "",
                       globalRect(menu, at), action->isEnabled(), checked,
                       menu->activeAction() == action ? std::optional<bool>(true) : std::nullopt});
    }
}

void addTabs(const QTabBar* bar, std::vector<ports::WindowElement>& out) {
    const QRect shown = bar->visibleRegion().boundingRect();
    for (int i = 0; i < bar->count(); ++i) {
        // tabRect() can reach past the bar's visible part when tabs overflow, so it is cut first
        // and a tab wholly outside is left out.
        const QRect at = bar->tabRect(i).intersected(shown);
        if (at.isEmpty() || !bar->isTabVisible(i)) continue;
        out.push_back({text(bar->tabData(i).toString()), "tab", text(withoutMnemonics(bar->tabText(i))), "",
                       globalRect(bar, at), bar->isTabEnabled(i), std::nullopt, bar->currentIndex() == i});
    }
}

// The source gives frames in the widget's own coordinates. Each is cut to the visible box, and an
// item counts as enabled only while its widget is enabled too.
void addPainted(const QWidget* widget, const ElementSource& source, std::vector<ports::WindowElement>& out) {
    const QRectF shown = widget->visibleRegion().boundingRect();
    for (const PaintedElement& item : source.paintedElements()) {
        const QRectF at = item.frame.intersected(shown);
        if (at.isEmpty()) continue;
        out.push_back({item.identifier, item.role, item.label, item.value, globalRect(widget, at),
                       item.enabled && widget->isEnabled(), item.checked, item.selected});
    }
}

// Whether any of the widget lies inside all its ancestors up to its window.
bool withinAncestors(const QWidget* widget) { return !insideAncestors(widget).isEmpty(); }

// The widget when it is a scroll area's viewport.
const QWidget* asScrollViewport(const QWidget* widget) {
    // The parent alone is not enough: scroll bars are also inside a scroll area, but only the
    // viewport moves content.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget ? widget : nullptr;
}

// Whether the widget lies wholly outside the viewport's view while nothing
// between them hides it: it is scrolled out, and scrolling brings it in.
bool scrolledOut(const QWidget* widget, const QWidget* viewport) {
    // Moves the rectangle up to the viewport, cutting it by each parent on the way but not by the
    // viewport itself. In a viewport 100 high, with the content moved to y = -40, a widget at y =
    // 160 and 20 high lands at 120 to 140: not empty, yet outside, so it is scrolled out. One cut
    // away by a parent in between is hidden, and scrolling would not show it.
    QRect area = widget->rect();
    for (const QWidget* w = widget; w != viewport; w = w->parentWidget()) {
        area = area.translated(w->pos());
        if (w->parentWidget() == viewport) break;
        area = area.intersected(w->parentWidget()->rect());
        if (area.isEmpty()) return false;
    }
    return !area.isEmpty() && !area.intersects(viewport->rect());
}

// `viewport`: that of the innermost scroll area around `widget`, if any;
// `outOfView`: `widget` is scrolled out of it, and so is all it holds.
void addElements(const QWidget* widget, std::vector<ports::WindowElement>& out, const QWidget* viewport = nullptr,
                 bool outOfView = false) {
    // Depth first, with a widget listed before what it holds. Child windows are skipped, and so is
    // the whole subtree of an invisible widget or one hidden from VoiceOver.
    for (const QObject* child : widget->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (!w || w->isWindow() || !w->isVisible() || hiddenFromVoiceOver(w)) continue;
        // Below a scrolled-out widget each descendant is checked against the same viewport, and
        // only widgets are listed: no rows, tabs or painted items, as those are cut to a visible
        // region that is empty here.
        if (outOfView) {
            if (!scrolledOut(w, viewport)) continue;
            addWidgetElement(w, out, viewport);
            addElements(w, out, viewport, true);
            continue;
        }
        // Passed to the children only; the widget itself is judged against the viewport around it,
        // so an inner scroll area can be scrolled out of an outer one.
        const QWidget* inner = asScrollViewport(w) ? w : viewport;
        // A widget wholly covered by its own opaque children (a scroll area's
        // viewport under its content) shows nothing itself, but its children show.
        if (!w->visibleRegion().isEmpty()) {
            addWidgetElement(w, out);
            // A view that lists its own items stands in for the rows read from its model.
            if (const auto* source = dynamic_cast<const ElementSource*>(w))
                addPainted(w, *source, out);
            else if (const auto* view = qobject_cast<const QAbstractItemView*>(w))
                addRows(view, out);
            if (const auto* bar = qobject_cast<const QTabBar*>(w)) addTabs(bar, out);
        } else if (!withinAncestors(w)) {
            // Scrolled out of view, it is still there, as the accessibility tree keeps it.
            if (viewport && scrolledOut(w, viewport) && withinAncestors(viewport)) {
                // Reached only if the viewport itself is partly in view; otherwise there would be
                // no place to scroll the widget into.
                addWidgetElement(w, out, viewport);
                addElements(w, out, viewport, true);
            }
            continue;
        }
        addElements(w, out, inner);
    }
}

}  // namespace

bool isDesktopWindow(const QWidget* widget) {
    // Comes first, since windowType() says nothing useful of a widget embedded in another.
    if (!widget->isWindow()) return false;
    switch (widget->windowType()) {
        case Qt::ToolTip:
        case Qt::Desktop:
        case Qt::SplashScreen:
        case Qt::SubWindow:
            return false;
        default:
            return true;
    }
}

QString windowIdentifier(const QWidget* window) {
    if (const QString name = identifierOf(window); !name.isEmpty()) return name;
    // The window's own class (also one without Q_OBJECT): "confirmationSheet"
    // for korvix_ui::sheets::ConfirmationSheet, "dialog" for a plain QDialog.
    int status = 0;
    // typeid on the dereferenced pointer gives the dynamic class. The demangler allocates its
    // result with malloc, hence the free() below, which accepts null when demangling fails.
    char* demangled = abi::__cxa_demangle(typeid(*window).name(), nullptr, nullptr, &status);
    QString type = QString::fromLatin1(status == 0 && demangled ? demangled : window->metaObject()->className());
    std::free(demangled);
    // Without a colon lastIndexOf() gives -1, so the cut starts at 0 and keeps the whole name. The
    // Q goes only before a capital: "QDialog" becomes "dialog", while "Queue" becomes "queue".
    type = type.mid(type.lastIndexOf(QLatin1Char(':')) + 1);
    if (type.size() > 1 && type[0] == QLatin1Char('Q') && type[1].isUpper()) type.remove(0, 1);
    if (!type.isEmpty()) type[0] = type[0].toLower();
    return type;
}

// The first match wins: the view's own level, then pop-up, stay-on-top and application-modal.
// Testing `ok` instead of the number lets a view ask for level 0 explicitly.
int windowLevel(const QWidget* window) {
    bool ok = false;
    if (const int level = window->property("korvix.level").toInt(&ok); ok) return level;
    if (window->windowType() == Qt::Popup) return popUpMenuLevel;
    if (window->windowFlags() & Qt::WindowStaysOnTopHint) return floatingLevel;
    if (window->windowModality() == Qt::ApplicationModal) return modalPanelLevel;
    return 0;
}

bool isClickThrough(const QWidget* window) {
    return (window->windowFlags() & Qt::WindowTransparentForInput) ||
           window->testAttribute(Qt::WA_TransparentForMouseEvents);
}

// A click-through window never sees the click that would make it key, so it is ruled out along
// with pop-ups and windows that refuse focus.
bool takesKeyboard(const QWidget* window) {
    return !(window->windowFlags() & Qt::WindowDoesNotAcceptFocus) && window->windowType() != Qt::Popup &&
           !isClickThrough(window);
}

QWidget* sheetOwner(const QWidget* window) {
    QWidget* parent = window->isWindow() ? window->parentWidget() : nullptr;
    // Needs a parent as well as window modality or the sheet type; a modal dialog without a parent
    // belongs to no window.
    if (!parent || (window->windowModality() != Qt::WindowModal && window->windowType() != Qt::Sheet)) return nullptr;
    return parent->window();
}

QRect sheetFrame(const QRect& frame, const QSize& size) {
    // For a frame at x = 100 and 800 wide, a sheet 400 wide starts at 100 + (800 - 400) / 2 = 300.
    // A sheet wider than the frame sticks out on both sides.
    return {frame.x() + (frame.width() - size.width()) / 2, frame.y(), size.width(), size.height()};
}

ports::AppWindowRecord describeWindow(const QWidget* window, std::uint64_t id, bool key) {
    ports::AppWindowRecord record;
    record.id = id;
    record.identifier = text(windowIdentifier(window));
    record.label = text(window->accessibleName().isEmpty() ? window->windowTitle() : window->accessibleName());
    record.title = text(window->windowTitle());
    record.level = windowLevel(window);
    // geometry() leaves out the window manager's frame, so the rectangle is that of the content,
    // matching the global positions of the elements.
    const QRect frame = window->geometry();
    record.frame = {double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())};
    record.alpha = window->windowOpacity();
    record.visible = window->isVisible() && !window->isMinimized();
    // The caller says which window is key, but a hidden or minimised one is never reported as
    // such.
    record.key = key && record.visible;
    record.canBecomeKey = takesKeyboard(window);
    record.popUp = window->windowType() == Qt::Popup;
    record.clickThrough = isClickThrough(window);
    // A document window has a title bar on macOS; panels, pop-ups and sheets have none.
    record.titled = window->windowType() == Qt::Window && !(window->windowFlags() & Qt::FramelessWindowHint);
    // A window not visible is still described, with an empty element list. The window itself may
    // paint items or be a menu, so it is asked here; addElements starts at its children.
    if (record.visible) {
        if (const auto* source = dynamic_cast<const ElementSource*>(window)) addPainted(window, *source, record.elements);
        if (const auto* menu = qobject_cast<const QMenu*>(window)) addMenuItems(menu, record.elements);
        addElements(window, record.elements);
    }
    return record;
}

}  // namespace korvix_ui::desktop
