#pragma once
// The settings window's left column: one row per section in two groups (the
// shell hands in both lists already narrowed by the search), the selected
// row filled with the brand colour, hover feedback, and Up and Down moving
// the selection while the sidebar has the focus. Rows are found by
// "settings.sidebar.<section>" in every language.

#include <QAbstractButton>
#include <QScrollArea>
#include <functional>
#include <optional>
#include <vector>

#include "app/core/settings_index/settings_section_id.h"

class QVBoxLayout;

namespace korvix_ui::settings {

class SidebarRow;

class SettingsSidebar final : public QScrollArea {
public:
    using Section = korvix_app::settings_index::SettingsSectionID;

    // `select` writes the selection (the shell ignores an unchanged one).
    explicit SettingsSidebar(std::function<void(Section)> select, QWidget* parent = nullptr);

    void setSections(const std::vector<Section>& basics, const std::vector<Section>& more,
                     std::optional<Section> selection);
    const std::vector<SidebarRow*>& rows() const { return rows_; }
    SidebarRow* row(Section section) const;
    // The 12-point space between the groups, when both have rows.
    bool showsGap() const { return gap_ != nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(Section)> select_;
    std::vector<Section> visible_;
    std::optional<Section> selection_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    std::vector<SidebarRow*> rows_;
    QWidget* gap_ = nullptr;
};

class SidebarRow final : public QAbstractButton {
public:
    static constexpr int rowHeight = 30;

    SidebarRow(korvix_app::settings_index::SettingsSectionID section, bool selected, QWidget* parent);
    korvix_app::settings_index::SettingsSectionID section() const { return section_; }
    // A plain button with the selected trait: clicking the selected row keeps it selected.
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    bool hovering() const { return hovering_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

private:
    korvix_app::settings_index::SettingsSectionID section_;
    QString title_;
    bool selected_ = false;
    bool hovering_ = false;
};

}  // namespace korvix_ui::settings
