#pragma once
// "Ideas": a grid of cards (columns at least 220 points wide, 12 apart), each
// a ready-made layout for a kind of work with its animated miniature, title,
// detail and "Try this layout" ("ideas.try.<id>"), or "In use" on the card
// whose idea is the configuration now. The footer says that only the layout
// changes.
//
// A miniature's highlight steps through its rectangles every 0.9 s, once,
// when it is first shown and each time the pointer enters it, only while its
// window is the key window and motion is not reduced; otherwise it rests on
// the first rectangle.

#include <QWidget>
#include <vector>

#include "app/core/general_pane/layout_ideas.h"
#include "app/core/runtime/delayed_job.h"

namespace korvix_app::store {
class AppStore;
}

class QAbstractButton;

namespace korvix_ui::controls {
class FormSection;
}

namespace korvix_ui::general {

class IdeaDiagram final : public QWidget {
public:
    static constexpr int height = 64;
    static constexpr auto stepInterval = std::chrono::milliseconds(900);

    explicit IdeaDiagram(korvix_app::general_pane::LayoutIdea idea, QWidget* parent = nullptr);
    std::int64_t tick() const { return tick_; }
    std::size_t highlighted() const;
    // Starts the walk again (what the pointer entering does).
    void play();
    QSize sizeHint() const override { return {160, height}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void step(std::int64_t next, std::int64_t last);

    korvix_app::general_pane::LayoutIdea idea_;
    std::int64_t tick_ = 0;
    bool played_ = false;
    korvix_app::runtime::DelayedJob next_;
};

class IdeaCard final : public QWidget {
public:
    IdeaCard(korvix_app::general_pane::LayoutIdea idea, std::function<void()> apply, QWidget* parent = nullptr);
    void setCurrent(bool current);
    bool current() const { return current_; }
    QAbstractButton* tryButton() const { return try_; }
    QWidget* inUse() const { return inUse_; }
    IdeaDiagram* diagram() const { return diagram_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool current_ = false;
    IdeaDiagram* diagram_ = nullptr;
    QAbstractButton* try_ = nullptr;
    QWidget* inUse_ = nullptr;
};

// The cards in rows of as many columns as fit, each row as tall as its tallest card.
class IdeasGrid final : public QWidget {
public:
    static constexpr int minimumColumnWidth = 220;
    static constexpr int spacing = 12;

    explicit IdeasGrid(QWidget* parent = nullptr);
    void addCard(IdeaCard* card);
    int columns() const { return columnsFor(width()); }
    static int columnsFor(int width);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    std::vector<IdeaCard*> cards_;
};

class IdeasSection final : public QWidget {
public:
    explicit IdeasSection(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    void refresh();
    const std::vector<IdeaCard*>& cards() const { return cards_; }
    IdeasGrid* grid() const { return grid_; }

private:
    korvix_app::store::AppStore& store_;
    IdeasGrid* grid_ = nullptr;
    std::vector<IdeaCard*> cards_;
};

}  // namespace korvix_ui::general
