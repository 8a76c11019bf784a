/*
 * Tests the workspace row through real widgets: which keys it shows, how they name themselves,
 * what a press reports, and how they react to direction and hover. Each test builds a summary with
 * the helper below, gives it to a WorkspaceIndicator and reads the keys back. Where geometry
 * matters, the row is resized, shown and settled first, because the layout places the keys only
 * then.
 */
#include "app/ui/workspaces/workspace_indicator.h"

#include <QApplication>
#include <QEnterEvent>
#include <gtest/gtest.h>

#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"

namespace korvix_ui::workspaces {
namespace {

using korvix_app::workspaces::WorkspaceKey;
using korvix_app::workspaces::WorkspaceSummary;

// Builds a summary from just the parts a test cares about; names may be left out.
WorkspaceSummary summary(std::int64_t current, std::set<std::int64_t> occupied,
                         std::map<std::int64_t, std::string> names = {}) {
    WorkspaceSummary s;
    s.current = current;
    s.occupied = std::move(occupied);
    s.names = std::move(names);
    return s;
}

// Reads the numbers in the order of keys(), so the expectations check order as well as content.
std::vector<std::int64_t> numbersOf(const WorkspaceIndicator& row) {
    std::vector<std::int64_t> numbers;
    for (auto* key : row.keys()) numbers.push_back(key->chip().number);
    return numbers;
}

using WorkspaceIndicatorTest = testing::UiFixture;

TEST_F(WorkspaceIndicatorTest, TheFullRowHasNineKeysAndTheCompactOneOnlyThoseInUse) {
    std::vector<std::int64_t> chosen;
    // Workspace 12 has no key in the full row, so none of the nine may be checked.
    WorkspaceIndicator full(summary(12, {}), false, [&](std::int64_t n) { chosen.push_back(n); });
    EXPECT_EQ(numbersOf(full), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (auto* key : full.keys()) EXPECT_FALSE(key->isChecked()) << "no key is current outside 1-9";

    WorkspaceIndicator compact(summary(1, {1}), true, {});
    EXPECT_EQ(numbersOf(compact), (std::vector<std::int64_t>{1}));
    // Far wider than one key needs, which shows that the spare room goes to the trailing stretch
    // and not to the key.
    compact.resize(300, 28);
    compact.show();
    settle();
    EXPECT_EQ(compact.keys()[0]->width(), 28) << "fixed width, at the leading edge";
    EXPECT_EQ(compact.keys()[0]->x(), 0);

    // Going from one key to three changes the numbers, so this takes the path that builds the keys
    // anew.
    compact.setSummary(summary(3, {1, 3, 5}));
    EXPECT_EQ(numbersOf(compact), (std::vector<std::int64_t>{1, 3, 5}));
}

TEST_F(WorkspaceIndicatorTest, KeysNameThemselvesAndPressingOneSelectsIt) {
    std::vector<std::int64_t> chosen;
    WorkspaceIndicator row(summary(2, {2, 3}, {{3, "Mail"}}), false, [&](std::int64_t n) { chosen.push_back(n); });
    row.resize(340, 28);
    row.show();
    settle();
    EXPECT_EQ(row.objectName(), "workspaces.indicator");
    EXPECT_EQ(row.accessibleName(), "Workspaces");
    auto* two = find<WorkspaceKeyButton>(row, "workspaces.2");
    auto* three = find<WorkspaceKeyButton>(row, "workspaces.3");
    ASSERT_TRUE(two && three);
    EXPECT_TRUE(two->isChecked());
    EXPECT_EQ(two->accessibleDescription(), "Has windows");
    EXPECT_EQ(three->accessibleName(), "3 \u00b7 Mail");
    // Workspace 4 is missing from the occupied set {2, 3}.
    EXPECT_EQ(find<WorkspaceKeyButton>(row, "workspaces.4")->accessibleDescription(), "Empty");
    EXPECT_EQ(two->toolTip(), "<qt>Switch to workspace 2</qt>");

    two->click();  // the current workspace's key too
    three->click();
    // One entry per click, in order; the 2 shows that the current key reports as well.
    EXPECT_EQ(chosen, (std::vector<std::int64_t>{2, 3}));
    EXPECT_TRUE(two->isChecked()) << "a press alone does not move the selection";
    EXPECT_FALSE(three->isChecked());
}

TEST_F(WorkspaceIndicatorTest, KeysReadLeftToRightInEveryLanguageAndLightUpUnderThePointer) {
    QWidget parent;
    // A child widget normally inherits its parent's direction, so this would mirror the row if it
    // did not set its own.
    parent.setLayoutDirection(Qt::RightToLeft);
    auto* row = new WorkspaceIndicator(summary(1, {1, 2}), false, {}, &parent);
    row->resize(340, 28);
    parent.show();
    settle();
    EXPECT_LT(row->keys()[0]->x(), row->keys()[1]->x());

    auto* key = row->keys()[1];
    EXPECT_EQ(key->look().fill, WorkspaceKey::Fill::clear);
    // Sent straight to the key, so the result does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(key, &enter);
    EXPECT_EQ(key->look().fill, WorkspaceKey::Fill::hover);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(key, &leave);
    EXPECT_EQ(key->look().fill, WorkspaceKey::Fill::clear);
}

TEST_F(WorkspaceIndicatorTest, Gallery) {
    // Workspace 2 is current, occupied and named, while 1 and 5 are only occupied, so one picture
    // covers several looks.
    WorkspaceIndicator full(summary(2, {1, 2, 5}, {{2, "Mail"}}), false, {});
    full.resize(340, 28);
    EXPECT_EQ(testing::saveToGallery(full, "workspaces/indicator-full").size(), 2U);
    WorkspaceIndicator compact(summary(3, {1, 3, 4}), true, {});
    compact.resize(200, 28);
    testing::saveToGallery(compact, "workspaces/indicator-compact");
    WorkspaceBadge badge(4);
    testing::saveToGallery(badge, "workspaces/badge");
}

}  // namespace
}  // namespace korvix_ui::workspaces
