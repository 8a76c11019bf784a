#pragma once
// The practice of the fixed layouts (grid and columns): a mock desktop in
// which numbered practice windows sit in one to four slots, a choice of how
// many windows are visible, buttons to open, close and focus windows and to
// enter layout focus, tabs to switch, and the rule in one sentence. The
// practice state is the view's own and is dropped with it; nothing reaches
// the engine, the settings or a real window.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>

#include "app/core/settings/configuration_types.h"
#include "app/core/tutorial/practice_fixed_layout.h"
#include "app/ui/design/rect_glide.h"

namespace korvix_ui::controls {
template <class Value>
class Segmented;
class ThemedLabel;
}  // namespace korvix_ui::controls

namespace korvix_ui::tutorial {

class PracticeButton;
class PracticeHitButton;

// The mock desktop: a rounded area 240 points high inside an 8-point margin,
// one slot per shown slot in the mode's arrangement, each with a tab row when
// it holds two or more windows and the tile of the window it shows. Slots
// keep left to right in every language and glide to new places.
class FixedPracticeDesktop final : public QWidget {
public:
    static constexpr int margin = 8;
    static constexpr int areaHeight = 240;
    static constexpr int tabRowHeight = 24;

    using SelectAction = std::function<void(std::int64_t window)>;

    FixedPracticeDesktop(korvix_app::tutorial::PracticeFixedLayout desk, korvix_app::settings::LayoutMode mode,
                         SelectAction select, QWidget* parent = nullptr);
    void setDesk(korvix_app::tutorial::PracticeFixedLayout desk);
    void setMode(korvix_app::settings::LayoutMode mode);

    // Where each shown slot stands now, by its id (its first window), in the widget's coordinates.
    std::map<std::int64_t, QRectF> slotFrames() const;
    PracticeHitButton* tileButton(std::int64_t window) const;
    PracticeHitButton* tabButton(std::int64_t window) const;
    // How far a slot's tab row is scrolled.
    double tabOffset(std::int64_t slot) const;

    QSize sizeHint() const override { return {520, areaHeight + 2 * margin}; }
    QSize minimumSizeHint() const override { return {160, areaHeight + 2 * margin}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Tab {
        std::int64_t window = 0;
        QRectF frame;  // in the tab row, before its scroll
    };
    void relayout(bool animated);
    void placeButtons();
    QRectF area() const;
    std::vector<Tab> tabs(const korvix_app::tutorial::PracticeFixedLayout::Slot& slot) const;
    double tabScroll(const korvix_app::tutorial::PracticeFixedLayout::Slot& slot, double rowWidth) const;

    korvix_app::tutorial::PracticeFixedLayout desk_;
    korvix_app::settings::LayoutMode mode_;
    SelectAction select_;
    std::vector<korvix_app::tutorial::PracticeFixedLayout::Slot> shown_;
    design::RectGlide glide_;
    QSize laidOutSize_;
    std::map<std::int64_t, QPointer<PracticeHitButton>> tiles_;
    std::map<std::int64_t, QPointer<PracticeHitButton>> tabs_;
    std::map<std::int64_t, double> tabOffsets_;
};

class FixedPracticeView final : public QWidget {
public:
    explicit FixedPracticeView(korvix_app::settings::LayoutMode mode, QWidget* parent = nullptr);

    // Moves the slots into the other arrangement; the practice state stays.
    void setMode(korvix_app::settings::LayoutMode mode);
    korvix_app::settings::LayoutMode mode() const { return mode_; }
    const korvix_app::tutorial::PracticeFixedLayout& desk() const { return desk_; }
    FixedPracticeDesktop* desktop() const { return desktop_; }
    controls::Segmented<std::int64_t>* visibleWindows() const { return capacity_; }
    PracticeButton* openButton() const { return open_; }
    PracticeButton* closeButton() const { return close_; }
    PracticeButton* focusNextButton() const { return next_; }
    PracticeButton* layoutFocusButton() const { return layoutFocus_; }
    PracticeButton* resetButton() const { return reset_; }

private:
    void change(const std::function<void(korvix_app::tutorial::PracticeFixedLayout&)>& edit);
    void refresh();

    korvix_app::settings::LayoutMode mode_;
    korvix_app::tutorial::PracticeFixedLayout desk_;
    controls::Segmented<std::int64_t>* capacity_ = nullptr;
    FixedPracticeDesktop* desktop_ = nullptr;
    PracticeButton* open_ = nullptr;
    PracticeButton* close_ = nullptr;
    PracticeButton* next_ = nullptr;
    PracticeButton* layoutFocus_ = nullptr;
    PracticeButton* reset_ = nullptr;
};

}  // namespace korvix_ui::tutorial
