#pragma once
// Pieces shared by a profile's Dock and desk sections: the header of a group
// that opens and closes (a chevron, a symbol, the title over a line saying
// what the profile does with it, and the icons of its first six apps,
// overlapping, dimmed while it is switched off), and one row of an
// application list (its icon, its name or, for an app this Mac does not
// have, its bundle identifier with "Not installed on this Mac", dimmed, and
// a remove button). A list row can be dragged onto another one: the drag
// carries its bundle identifier as plain text, and any plain text dropped on
// a row is handed to the row's owner.

#include <QAbstractButton>
#include <functional>
#include <string>
#include <vector>

#include "app/ui/theme/design_tokens.h"

class QVBoxLayout;

namespace korvix_ui::controls {
class SymbolButton;
class ThemedLabel;
}  // namespace korvix_ui::controls

namespace korvix_ui::profiles {

class SectionHeader final : public QAbstractButton {
public:
    SectionHeader(std::string symbol, const QString& title, QWidget* parent = nullptr);
    void setState(const QString& state);
    // The apps shown, at full opacity or dimmed to 45 %.
    void setApps(const std::vector<std::string>& apps, bool dimmed);
    const std::vector<std::string>& apps() const { return apps_; }
    bool appsDimmed() const { return dimmed_; }
    controls::ThemedLabel* stateLabel() const { return state_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

private:
    controls::ThemedLabel* state_ = nullptr;
    QWidget* icons_ = nullptr;
    std::vector<std::string> apps_;
    bool dimmed_ = false;
};

// A header over a body that shows while the header is checked: the
// section's column (the header, then the body) is laid out on `owner`; the
// body's own column is returned. Starts open or closed as `open` says.
QVBoxLayout* disclosureGroup(QWidget& owner, SectionHeader& header, QWidget*& body, bool open);

// A rounded box (radius 8) on `fill` with a 1-point border in the line colour.
class FramedBox final : public QWidget {
public:
    FramedBox(const theme::DynamicColor& fill, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    theme::DynamicColor fill_;
};

// A 1-point line in the line colour, as wide as its place.
class Hairline final : public QWidget {
public:
    explicit Hairline(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class AppListRow final : public QWidget {
public:
    AppListRow(std::string bundleID, double iconSize, std::function<void()> remove, QWidget* parent = nullptr);
    // Lets the row be dragged and take drops; `onDrop` gets the dropped text.
    void acceptDrops(std::function<void(const std::string& dragged)> onDrop);
    // What a drop of this text does, as a drop on the row would.
    bool drop(const QString& text);

    const std::string& bundleID() const { return bundleID_; }
    bool installed() const { return installed_; }
    QString shownName() const;
    controls::SymbolButton* removeButton() const { return remove_; }
    QWidget* notInstalledLine() const { return missing_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::string bundleID_;
    bool installed_ = true;
    controls::ThemedLabel* name_ = nullptr;
    QWidget* missing_ = nullptr;
    controls::SymbolButton* remove_ = nullptr;
    std::function<void(const std::string&)> onDrop_;
    QPoint pressedAt_;
    bool pressed_ = false;
};

}  // namespace korvix_ui::profiles
