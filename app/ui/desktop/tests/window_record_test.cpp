/*
 * Checks how a QWidget is turned into the facts that describe it: identifier, level,
 * click-through, keyboard use, title bar and inner elements. The first two tests read widgets that
 * are never shown, so flags, attributes, modality, properties and class must be enough. The last
 * one shows a window with a scroll area, takes one record of it and looks its elements up by name.
 */
#include "app/ui/desktop/window_record.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

namespace korvix_ui::desktop {
namespace {

// A window class of the application's own, without Q_OBJECT.
class ConfirmationPanel final : public QWidget {};

TEST(WindowRecord, AWindowIsNamedByItsObjectNameElseByItsClass) {
    QWidget named;
    named.setObjectName("popover");
    // Without Q_OBJECT the meta-object reports this panel as QWidget, so the expected name cannot
    // come from metaObject()->className() alone.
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
    // setModal gives application modality, which raises the level; the window-modal sheet below
    // stays at 0.
    modal.setModal(true);
    QWidget window;
    // Declared after its parent so that it is destroyed first; otherwise the parent would delete a
    // stack object.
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
    // The list type is spelled out because the pointers have different classes and would not
    // deduce to one type.
    for (const QWidget* untitled : std::initializer_list<const QWidget*>{&floating, &menu, &modal, &sheet, &frameless})
        EXPECT_FALSE(describeWindow(untitled, 2, false).titled) << windowIdentifier(untitled).toStdString();
}

// Returns the first match or null. The pointer refers into r, so the record must outlive it.
const korvix_app::ports::WindowElement* elementOf(const korvix_app::ports::AppWindowRecord& r, const char* name) {
    for (const auto& e : r.elements)
        if (e.identifier == name) return &e;
    return nullptr;
}

// What a scroll area holds beyond its view is listed whole and not hittable,
// with the view it scrolls in; what something else hides is not listed.
TEST(WindowRecord, WhatIsScrolledOutOfViewIsListedAndWhatIsHiddenIsNot) {
    QWidget window;
    window.setObjectName("settings");
    window.setGeometry(100, 100, 400, 300);
    auto* area = new QScrollArea(&window);
    area->setGeometry(0, 0, 400, 300);
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    page->resize(380, 1500);
    // Positions are relative to the parent, which also owns the button.
    const auto button = [](QWidget* parent, const char* name, QRect at) {
        auto* b = new QPushButton(QString::fromLatin1(name), parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(at);
        return b;
    };
    button(page, "near", {10, 10, 100, 30});
    auto* group = new QWidget(page);
    group->setObjectName("group");
    group->setGeometry(10, 800, 200, 100);
    button(group, "inGroup", {10, 10, 100, 30});
    // Its top at 150 lies past the group's height of 100, so the group clips it wherever the page
    // is scrolled.
    button(group, "beyondGroup", {10, 150, 100, 30});  // outside its group: nothing scrolls it in
    // An explicit hide survives the later show of the window, which reveals the other children.
    button(page, "hidden", {10, 1000, 100, 30})->hide();
    area->setWidget(page);
    window.show();
    QApplication::processEvents();

    const auto r = describeWindow(&window, 1, false);
    const auto* near = elementOf(r, "near");
    ASSERT_TRUE(near);
    EXPECT_TRUE(near->hittable);
    for (const char* out : {"group", "inGroup"}) {
        const auto* e = elementOf(r, out);
        ASSERT_TRUE(e) << out;
        EXPECT_FALSE(e->hittable) << out;
        EXPECT_GT(e->frame.y, 100 + 300) << out << ": its place below the view";
        EXPECT_GT(e->frame.height, 0) << out;
        EXPECT_EQ(e->scrollViewport.x, 100 + area->viewport()->x()) << out;
        EXPECT_EQ(e->scrollViewport.y, 100 + area->viewport()->y()) << out;
        EXPECT_EQ(e->scrollViewport.height, area->viewport()->height()) << out;
    }
    // The page is still scrolled to the top, so the group's 800 plus the button's 10 gives 810
    // below the viewport's top, in screen coordinates. The loop's ASSERT_TRUE has already ended
    // the test if the element is absent.
    EXPECT_EQ(elementOf(r, "inGroup")->frame.y, 100 + area->viewport()->y() + 810);
    EXPECT_FALSE(elementOf(r, "beyondGroup"));
    EXPECT_FALSE(elementOf(r, "hidden"));
}

}  // namespace
}  // namespace korvix_ui::desktop
