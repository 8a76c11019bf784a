/*
 * Runs EditableList and BrandEmptyState in real, shown windows and checks what they report when
 * pointer and key events reach them. The List fixture plays the list's owner: its callbacks append
 * a line of text to `calls`, and its select callback hands the chosen id back to the list. The
 * list tests start with make(), which builds and shows the window, and may then swap the rows with
 * setIds(). Both helpers process pending events before returning, so that geometry and enabled
 * states can be read straight away.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "app/ui/controls/brand_empty_state.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/editable_list.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/tests/pointer.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/tests/gallery.h"

namespace korvix_ui::controls {
namespace {

using namespace testing;
using korvix_ui::testing::saveToGallery;

struct List : ::testing::Test {
    QWidget window;
    std::vector<std::string> calls;
    std::optional<std::string> selection;
    EditableList* list = nullptr;

    // Call it once per test and before any other helper: `list` is null until it has run, and it
    // gives the window its layout. The window becomes the parent of the list, so the raw pointer
    // needs no delete.
    void make(bool movable, std::vector<std::string> ids) {
        EditableList::Config config;
        config.addLabel = "Add a rule";
        config.removeLabel = "Remove the rule";
        config.editLabel = "Edit Rule…";
        config.rowHeight = 40;
        config.onAdd = [this] { calls.push_back("add"); };
        config.onEdit = [this](const std::string& id) { calls.push_back("edit " + id); };
        config.onDelete = [this](const std::string& id) { calls.push_back("delete " + id); };
        // With `movable` false, onMove stays an empty std::function, which is how a caller says
        // that its rows have no order to change.
        if (movable)
            config.onMove = [this](const std::set<int>& from, int to) {
                calls.push_back("move " + std::to_string(*from.begin()) + " to " + std::to_string(to));
            };
        config.extraMenu = [this](QMenu& menu, const std::string& id) {
            menu.addAction("Reapply", [this, id] { calls.push_back("reapply " + id); });
        };
        // The owner keeps the selection: a click arrives here, is recorded, and goes back through
        // setSelection(). Without that second step the test would know the new selection but would
        // never have told the list about it.
        config.onSelect = [this](const std::string& id) {
            selection = id;
            list->setSelection(id);
        };
        list = new EditableList(config, &window);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(list);
        column->addStretch(1);
        setIds(ids);
        window.resize(420, 300);
        window.show();
        QApplication::processEvents();
    }
    void setIds(const std::vector<std::string>& ids) {
        std::vector<EditableList::Item> items;
        // Each id serves as both the row's key and its visible text, and each call makes new
        // labels. Row pointers taken before a setIds() should be fetched again with row().
        for (const std::string& id : ids) items.push_back({id, new QLabel(QString::fromStdString(id))});
        list->setItems(std::move(items));
        QApplication::processEvents();
    }
    QWidget* row(const std::string& id) { return list->rowOf(id); }
};

TEST_F(List, TheTableIsAsTallAsItsRowsAndNeverScrolls) {
    make(false, {});
    EXPECT_EQ(list->table()->height(), 40) << "an empty table keeps one row's height";
    EXPECT_FALSE(list->removeButton()->isEnabled());
    setIds({"com.apple.Safari", "com.apple.Notes", "com.apple.Mail"});
    // Three rows at the configured rowHeight of 40 give 3 × 40 = 120.
    EXPECT_EQ(list->table()->height(), 120);
    EXPECT_EQ(list->addButton()->accessibleName(), "Add a rule");
    EXPECT_EQ(list->removeButton()->accessibleName(), "Remove the rule");
    click(list->addButton());
    EXPECT_EQ(calls, std::vector<std::string>{"add"});
}

TEST_F(List, GesturesBecomeCallsOnTheRightRow) {
    make(false, {"a", "b", "c"});
    click(row("b"));
    EXPECT_EQ(selection, "b");
    EXPECT_TRUE(list->removeButton()->isEnabled());
    saveToGallery(window, "controls-editable-list");
    // The menu of another row acts on that row; the remove button on the selection.
    QMenu* menu = list->contextMenuFor("c");
    std::vector<QString> titles;
    // A separator is written as "-" so that its place can be compared as well. It also takes an
    // index: Reapply is 0, Edit 1, the separator 2 and Delete 3, which the triggers below depend
    // on.
    for (QAction* action : menu->actions()) titles.push_back(action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(titles, (std::vector<QString>{"Reapply", "Edit Rule…", "-", "Delete"}));
    menu->actions()[1]->trigger();
    menu->actions()[3]->trigger();
    menu->actions()[0]->trigger();
    delete menu;
    click(list->removeButton());
    // Only the double-click event is sent, with no press before it, so "a" is edited while "b"
    // stays selected. The Delete key that follows therefore yields "delete b".
    mouse(row("a"), QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton);
    key(list, Qt::Key_Delete);
    EXPECT_EQ(calls, (std::vector<std::string>{"edit c", "delete c", "reapply c", "delete b", "edit a", "delete b"}));
    // A selection the list no longer shows is still handed over: the caller decides.
    setIds({"a"});
    click(list->removeButton());
    EXPECT_EQ(calls.back(), "delete b");
}

TEST_F(List, DraggingMovesOnlyWhenTheCallerAllowsIt) {
    make(true, {"a", "b", "c"});
    QWidget* last = row("c");
    // Rows are 40 high, so "c" begins at y 80 of the table. A local y of -75 is then 80 - 75 = 5,
    // inside the first row and above its middle, which makes the drop position 0.
    press(last, {5, 20});
    drag(last, {5, -75});
    release(last, {5, -75});
    EXPECT_EQ(calls, std::vector<std::string>{"move 2 to 0"});
    // Dropped where it was: nothing.
    press(row("a"), {5, 10});
    // The pointer goes past the middle of "a" (20 of 40) but stays within the row, so the order
    // would be unchanged and `calls` keeps its single entry.
    drag(row("a"), {5, 25});
    release(row("a"), {5, 25});
    EXPECT_EQ(calls.size(), 1u);
}

TEST(BrandEmptyState, CentresItsTextsAndCallsOncePerClick) {
    QWidget window;
    int performed = 0;
    auto* empty = new BrandEmptyState("macwindow.on.rectangle", "No app rules yet",
                                      "Rules decide where an app's windows open, how wide they are and whether they "
                                      "float above the strip. Add one for an app that needs it.",
                                      "Add a Rule", "rules.add-first", [&] { ++performed; }, &window);
    // The second view covers the optional arguments: no identifier, which must leave the button's
    // object name empty, and no action. Its button is never clicked here.
    auto* plain = new BrandEmptyState("keyboard", "No results", "Try another word.", "Show All Shortcuts",
                                      std::nullopt, {}, &window);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(empty);
    column->addWidget(plain);
    window.resize(560, 10);
    window.adjustSize();
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(empty->detail()->width(), BrandEmptyState::detailWidth);
    // The text must take about two lines or more; the 2 pixels are slack for rounding. With a font
    // height of 16 the label has to be taller than 30.
    EXPECT_GT(empty->detail()->height(), empty->detail()->fontMetrics().height() * 2 - 2) << "it wraps";
    // Integer centres can differ by a pixel when one width is odd and the other even, hence the
    // tolerance of 1.
    EXPECT_NEAR(empty->detail()->geometry().center().x(), empty->width() / 2, 1);
    EXPECT_NEAR(empty->button()->geometry().center().x(), empty->width() / 2, 1);
    EXPECT_EQ(empty->button()->objectName(), "rules.add-first");
    EXPECT_EQ(plain->button()->objectName(), "");
    click(empty->button());
    click(empty->button());
    EXPECT_EQ(performed, 2);
    saveToGallery(window, "controls-empty-states");
}

}  // namespace
}  // namespace korvix_ui::controls
