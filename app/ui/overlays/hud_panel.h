#pragma once
// The panel every overlay stands on: a frameless, translucent top-level that
// floats above the managed windows at its level, never takes the keyboard
// focus (unless it was made to take keys) and, when click-through, lets the
// pointer reach the windows below. It paints its own rounded material and
// fades in and out on the animation driver. Owners install one view, then
// present and dismiss the panel as their overlay comes and goes.

#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "app/ui/motion/tween.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::overlays {

// The desktop's window levels: normal windows at 0, floating panels at 3;
// "floating + n" is 3 + n.
struct WindowLevel {
    static constexpr int normal = 0;
    static constexpr int floating = 3;
};

class HUDPanel : public QWidget {
public:
    struct Options {
        std::string identifier;  // the window's accessibility identifier ("overlay.change")
        std::string label;       // its accessibility label, already localised
        double radius = 0;       // 0: a square panel
        int level = WindowLevel::floating;
        bool takesKeys = false;
        bool clickThrough = false;
    };

    // Fully transparent alpha below which a panel counts as gone.
    static constexpr double transparent = 0.01;

    explicit HUDPanel(Options options);
    ~HUDPanel() override;

    // Hosts the view, filling the panel at whatever frame it is presented at.
    // Once per panel; the panel owns the view.
    void install(QWidget* view);
    QWidget* hosted() const { return hosted_; }

    // Shows the panel at `frame` (the desktop's coordinates) and fades it in;
    // a panel fading out is brought back from the alpha it has reached. A
    // panel already fully shown at that frame is left as it is.
    void present(const QRect& frame, bool reduced);
    // Fades the panel out and hides it, then runs `completion`; not when it
    // was presented again meanwhile. A panel not on screen completes at once.
    void dismiss(bool reduced, std::function<void()> completion = {});

    // Off the screen at once, and deleted once control is back in the event
    // loop (it may be asked from within its own fade or one of its buttons).
    void releaseLater();

    double alpha() const { return alpha_; }
    bool fading() const { return fade_.running(); }
    double radius() const { return options_.radius; }
    bool takesKeys() const { return options_.takesKeys; }
    bool clickThrough() const { return options_.clickThrough; }
    int level() const { return options_.level; }

    // Called each time the panel stops being the key window; not when a
    // panel that takes no keys comes up over it.
    std::function<void()> onResignKey;

    // The fades: in 0.16 s easing out, out 0.22 s easing in, both 0.1 s reduced.
    static theme::Theme::Animation fadeIn(bool reduced);
    static theme::Theme::Animation fadeOut(bool reduced);

    // Times the panel changed its frame or started a fade since it was made:
    // presenting a panel that is already shown where it is asked to be adds nothing.
    std::uint64_t work() const { return work_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Fade : std::uint8_t { none, in, out };
    void setAlpha(double alpha);

    Options options_;
    QWidget* hosted_ = nullptr;
    double alpha_ = 0;
    Fade direction_ = Fade::none;
    motion::Tween fade_;
    std::uint64_t work_ = 0;
};

}  // namespace korvix_ui::overlays
