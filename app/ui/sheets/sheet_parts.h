#pragma once
// The parts of the sheets that ask before something happens: the title in
// the display font, the line under it, the raised box that lists what will
// happen, a line of that list (a symbol, then its text), and a row of
// application icons (the first ten, then "…"; each named for assistive
// technologies). Every text is plain text.

#include <QWidget>
#include <string>
#include <vector>

class QVBoxLayout;

namespace korvix_ui::controls {
class ThemedLabel;
}

namespace korvix_ui::sheets {

// 22 points, semibold, in the ink colour, wrapping ("sheet.title").
controls::ThemedLabel* sheetTitle(const QString& text, QWidget* parent);
// Muted, wrapping ("sheet.message").
controls::ThemedLabel* sheetMessage(const QString& text, QWidget* parent);
// A note in the callout font, muted, wrapping.
controls::ThemedLabel* sheetNote(const QString& text, const char* name, QWidget* parent);

// The raised surface (corner radius 12) with a column inside it, 16 points from its edges.
class RaisedBox final : public QWidget {
public:
    explicit RaisedBox(QWidget* parent = nullptr, int spacing = 12);
    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_ = nullptr;
};

// A symbol in a 20-point column, then the text, sharing their first line.
class SheetLine final : public QWidget {
public:
    SheetLine(const std::string& symbol, const QString& text, QWidget* parent = nullptr);
    controls::ThemedLabel* label() const { return label_; }

private:
    controls::ThemedLabel* label_ = nullptr;
};

// Icons of applications, 8 points apart; after `shown` of them, "…".
class AppIconRow final : public QWidget {
public:
    AppIconRow(const std::vector<std::string>& apps, double iconSize, std::size_t shown, int indent,
               QWidget* parent = nullptr);
    // The applications shown as icons, in order.
    const std::vector<std::string>& shownApps() const { return shownApps_; }
    bool hasMore() const { return more_; }

private:
    std::vector<std::string> shownApps_;
    bool more_ = false;
};

}  // namespace korvix_ui::sheets
