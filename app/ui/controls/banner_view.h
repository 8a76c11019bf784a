#pragma once
// The status banner of the settings window and the menu-bar panel: an icon
// and tint by severity, the message (at most three lines), the one action
// that fixes the problem (when there is one) and a Dismiss button, on a
// raised surface tinted 8 % by the severity. It reads its message aloud when
// it first shows and again whenever the message changes while shown.
//
//   auto* banner = new BannerView(*store->banner(),
//                                 [store, b = *store->banner()] { store->performBannerAction(b); },
//                                 [store] { store->dismissBanner(); }, announce);
//   banner->setBanner(*store->banner());  // a newer banner in the same place
//
// The owner inserts and removes it; `enter(reduced)` runs the entrance (a
// fade while sliding 6 points down; a plain fade with reduced motion).

#include <QWidget>
#include <functional>

#include "app/core/controls/banner_content.h"
#include "app/core/engine_link/status_banner.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/motion/tween.h"

class QAbstractButton;

namespace korvix_ui::controls {

class BorderedButton;
class LineLimitedLabel;
class SymbolView;

class BannerView final : public QWidget {
public:
    // Speaks a message at high priority (the platform's announcement).
    using Announce = std::function<void(const std::string& message)>;

    BannerView(korvix_app::engine_link::StatusBanner banner, std::function<void()> perform,
               std::function<void()> dismiss, Announce announce = {}, QWidget* parent = nullptr);

    void setBanner(korvix_app::engine_link::StatusBanner banner);
    const korvix_app::engine_link::StatusBanner& banner() const { return banner_; }
    void setActions(std::function<void()> perform, std::function<void()> dismiss);

    LineLimitedLabel* message() const { return message_; }
    // None when the banner offers no action.
    BorderedButton* actionButton() const { return action_; }
    QAbstractButton* dismissButton() const { return dismissButton_; }

    static QColor tintColor(korvix_app::engine_link::StatusBanner::Severity severity);

    // The entrance: fading in while sliding 6 points down into place (only
    // the fade with reduced motion). The exit does the opposite, then `done`.
    void enter(bool reduced);
    void leave(bool reduced, std::function<void()> done);
    // Where the content is drawn now, relative to its place (points, y).
    double offsetNow() const { return offset_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fill();
    void announceIfNew();

    korvix_app::engine_link::StatusBanner banner_;
    std::function<void()> perform_;
    std::function<void()> dismiss_;
    Announce announce_;
    korvix_app::controls::BannerAnnouncements announcements_;
    SymbolView* icon_ = nullptr;
    LineLimitedLabel* message_ = nullptr;
    BorderedButton* action_ = nullptr;
    QAbstractButton* dismissButton_ = nullptr;
    double offset_ = 0;
    motion::Tween transition_;

    void place(double offset, double opacity);
};

}  // namespace korvix_ui::controls
