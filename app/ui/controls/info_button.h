#pragma once
// The small "info.circle" button beside a setting: its tooltip is the
// explanation, and a click opens a popover below it with the setting's
// before-and-after picture (when it has one) above the same text, 280 points
// wide. A second click, or a click anywhere else, closes it.
//
//   auto* info = new InfoButton(L("Windows keep this much space between them."),
//                               InfoDiagram::gap, L("Window gap"));
//
// `InfoLabel` is a plain title followed by such a button.

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <optional>

#include "app/core/diagrams/info_diagram.h"

namespace korvix_ui::controls {

class InfoPopover;

class InfoButton final : public QAbstractButton {
public:
    // `text`: the explanation, already localised (tooltip, popover and
    // accessibility hint); `subject`: the localised name of what it explains,
    // for the accessibility label "About <subject>".
    InfoButton(QString text, std::optional<korvix_app::diagrams::InfoDiagram> diagram,
               std::optional<QString> subject, QWidget* parent = nullptr);
    ~InfoButton() override;

    const QString& text() const { return text_; }
    std::optional<korvix_app::diagrams::InfoDiagram> diagram() const { return diagram_; }
    // Whether the popover is open.
    bool shown() const { return shown_; }
    // The open popover, else none.
    InfoPopover* popover() const { return popover_; }
    QSize sizeHint() const override;

    // The accessibility label for a subject, or for none.
    static QString accessibilityLabel(const std::optional<QString>& subject);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void toggle();
    void closed();

    QString text_;
    std::optional<korvix_app::diagrams::InfoDiagram> diagram_;
    bool shown_ = false;
    QPointer<InfoPopover> popover_;
};

// The popover of an information button: a window of its own that closes when
// the user clicks outside it.
class InfoPopover final : public QFrame {
public:
    static constexpr int contentWidth = 280;
    static constexpr int padding = 12;
    static constexpr int arrowHeight = 8;

    InfoPopover(const QString& text, std::optional<korvix_app::diagrams::InfoDiagram> diagram, QWidget* anchor);
    // Placed below the anchor, its arrow on the anchor's bottom edge.
    void placeBelowAnchor();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> anchor_;
};

class InfoLabel final : public QWidget {
public:
    // Both texts already localised; the title keeps the surrounding font.
    InfoLabel(const QString& title, const QString& info, std::optional<korvix_app::diagrams::InfoDiagram> diagram,
              QWidget* parent = nullptr);
    InfoButton* infoButton() const { return button_; }

private:
    InfoButton* button_ = nullptr;
};

}  // namespace korvix_ui::controls
