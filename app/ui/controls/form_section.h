#pragma once
// The grouped form every settings pane is built from: sections of rows on a
// card, each section with an optional header above the card and an optional
// footer below it, rows separated by hairlines. `LabeledRow` is one row with
// its label at the leading edge and its control at the trailing edge.
//
//   auto* section = new FormSection(L("Focus"));
//   section->addRow(settingAnchor(new SettingToggle(...), "appearance.border"));
//   section->setFooter(L("Windows you are not using fade back a little."));
//   pane->addSection(section);

#include <QWidget>

class QVBoxLayout;

namespace korvix_ui::controls {

class ThemedLabel;

class FormSection final : public QWidget {
public:
    static constexpr int rowPaddingH = 12;
    static constexpr int rowPaddingV = 8;

    explicit FormSection(const QString& header = {}, QWidget* parent = nullptr);

    // Adds a row to the card; returns it.
    QWidget* addRow(QWidget* row);
    void setFooter(const QString& footer);
    ThemedLabel* header() const { return header_; }
    ThemedLabel* footer() const { return footer_; }
    QWidget* card() const { return card_; }
    int rowCount() const { return rows_; }

private:
    ThemedLabel* header_ = nullptr;
    ThemedLabel* footer_ = nullptr;
    QWidget* card_ = nullptr;
    QVBoxLayout* cardRows_ = nullptr;
    int rows_ = 0;
};

class LabeledRow final : public QWidget {
public:
    LabeledRow(QWidget* label, QWidget* content, QWidget* parent = nullptr);
    QWidget* label() const { return label_; }
    QWidget* content() const { return content_; }

private:
    QWidget* label_;
    QWidget* content_;
};

// A pane's column of sections, as the settings window scrolls it.
class FormPage : public QWidget {
public:
    explicit FormPage(QWidget* parent = nullptr);
    void addSection(QWidget* section);
    // Sections, then the space below them.
    QVBoxLayout* column() const { return column_; }

private:
    QVBoxLayout* column_;
};

}  // namespace korvix_ui::controls
