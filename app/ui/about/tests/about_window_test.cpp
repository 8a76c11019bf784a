#include "app/ui/about/about_window.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "app/core/about/about_panel.h"
#include "app/ui/tests/gallery.h"

namespace korvix_ui::about {
namespace {

using korvix_app::about::AboutPanel;

// Returns null when no label has that name, which the second test uses to prove absence.
QLabel* line(QWidget& window, const char* identifier) { return window.findChild<QLabel*>(identifier); }

TEST(AboutWindow, ShowsTheMarkNameVersionAndCopyrightAsPlainText) {
    const AboutPanel panel{"About Korvix", "Korvix", "Version 1.2 (345)",
                           "© 2026 Korvix. <b>All</b> rights reserved, in every country that has them."};
    AboutWindow window(panel, Qt::LeftToRight);
    // Showing the window applies its layout, so the geometry measured below is settled.
    window.show();
    EXPECT_EQ(window.objectName(), "about");
    EXPECT_EQ(window.accessibleName(), "About Korvix");
    EXPECT_EQ(window.windowTitle(), "About Korvix");
    ASSERT_NE(window.findChild<QWidget*>("about.icon"), nullptr);
    const std::pair<const char*, QString> lines[] = {{"about.name", "Korvix"},
                                                      {"about.version", "Version 1.2 (345)"},
                                                      {"about.copyright", QString::fromStdString(*panel.copyright)}};
    for (const auto& [identifier, text] : lines) {
        SCOPED_TRACE(identifier);
        QLabel* shown = line(window, identifier);
        // Fatal, because the following checks dereference the pointer.
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(), text);
        EXPECT_EQ(shown->textFormat(), Qt::PlainText);
        // Every line fits inside the window, the long one wrapped.
        EXPECT_LE(shown->geometry().right(), window.width());
        EXPECT_LE(shown->geometry().bottom(), window.height());
    }
    EXPECT_EQ(window.width(), AboutWindow::panelWidth);
    // Equal minimum and maximum sizes are what setFixedSize leaves behind.
    EXPECT_TRUE(window.maximumSize() == window.minimumSize()) << "not resizable";
    korvix_ui::testing::saveToGallery(window, "about/panel");
}

TEST(AboutWindow, WithoutACopyrightLineItHasNone) {
    AboutWindow window(AboutPanel{"About Korvix", "Korvix", "Version 0.1.0", std::nullopt}, Qt::LeftToRight);
    EXPECT_EQ(line(window, "about.copyright"), nullptr);
    korvix_ui::testing::saveToGallery(window, "about/panel-plain");
}

}  // namespace
}  // namespace korvix_ui::about
