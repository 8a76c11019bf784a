#include "app/ui/desktop/window_record.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMenu>
#include <QWidget>

namespace korvix_ui::desktop {
namespace {

// A window class of the application's own, without Q_OBJECT.
class ConfirmationPanel final : public QWidget {};

TEST(WindowRecord, AWindowIsNamedByItsObjectNameElseByItsClass) {
    QWidget named;
    named.setObjectName("popover");
    ConfirmationPanel panel;
    QDialog dialog;
    QWidget internal;
    internal.setObjectName("qt_scrollarea_viewport");
    EXPECT_EQ(windowIdentifier(&named), "popover");
    EXPECT_EQ(windowIdentifier(&panel), "confirmationPanel");
    EXPECT_EQ(windowIdentifier(&dialog), "dialog");
    EXPECT_EQ(windowIdentifier(&internal), "widget") << "Qt's own names are not identifiers";
}

TEST(WindowRecord, LevelsAndClickThroughComeFromTheConventions) {
    QWidget plain;
    QWidget floating(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    QWidget notice(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput);
    notice.setProperty("korvix.level", 6);
    QWidget ignoring;
    ignoring.setAttribute(Qt::WA_TransparentForMouseEvents);
    QMenu menu;
    QWidget noKeys(nullptr, Qt::Tool | Qt::WindowDoesNotAcceptFocus);
    QWidget tip(nullptr, Qt::ToolTip);
    QDialog modal;
    modal.setModal(true);
    QWidget window;
    QDialog sheet(&window);
    sheet.setWindowModality(Qt::WindowModal);

    EXPECT_EQ(windowLevel(&plain), 0);
    EXPECT_EQ(windowLevel(&floating), floatingLevel);
    EXPECT_EQ(windowLevel(&notice), 6) << "the property wins";
    EXPECT_EQ(windowLevel(&menu), popUpMenuLevel);
    EXPECT_EQ(windowLevel(&modal), modalPanelLevel) << "stays above the windows it blocks";
    EXPECT_EQ(windowLevel(&sheet), 0) << "a sheet goes with its window";
    EXPECT_FALSE(isClickThrough(&floating));
    EXPECT_TRUE(isClickThrough(&notice));
    EXPECT_TRUE(isClickThrough(&ignoring));
    EXPECT_TRUE(takesKeyboard(&plain));
    EXPECT_FALSE(takesKeyboard(&noKeys));
    EXPECT_FALSE(takesKeyboard(&menu));
    EXPECT_TRUE(isDesktopWindow(&menu));
    EXPECT_FALSE(isDesktopWindow(&tip));
    // Only a plain window is a document window with a title bar.
    QWidget frameless(nullptr, Qt::Window | Qt::FramelessWindowHint);
    EXPECT_TRUE(describeWindow(&plain, 1, false).titled);
    for (const QWidget* untitled : std::initializer_list<const QWidget*>{&floating, &menu, &modal, &sheet, &frameless})
        EXPECT_FALSE(describeWindow(untitled, 2, false).titled) << windowIdentifier(untitled).toStdString();
}

}  // namespace
}  // namespace korvix_ui::desktop
