#pragma once
// What the settings panes share: following the settings search's highlighted
// row (to open the group that holds it) and building a pane again once the
// event that asked for it has been handled (the language changed from one of
// the pane's own menus).
//
//   highlight_ = std::make_unique<HighlightFollower>(store.settingsNavigation(), [this](auto& id) { reveal(id); });
//   rebuild_ = std::make_unique<QueuedRebuild>(this, [this] { build(); });  // rebuild_->ask();

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/signals/signal.h"

class QVBoxLayout;
class QWidget;

namespace korvix_app::settings_index {
class SettingsNavigationState;
}

namespace korvix_ui::panes {

// Puts a fresh column of sections in place of `content` (the old one goes once
// the event being handled is over) and returns its layout, spaced as given.
QVBoxLayout* freshContent(QWidget*& content, QWidget* parent, int spacing);

class HighlightFollower {
public:
    using Reveal = std::function<void(const std::optional<std::string>& highlighted)>;
    // Calls `reveal` with the highlighted setting now and each time it changes to another.
    HighlightFollower(korvix_app::settings_index::SettingsNavigationState& navigation, Reveal reveal);

private:
    std::optional<std::string> last_;
    korvix_app::signals::Connection connection_;
};

class QueuedRebuild {
public:
    QueuedRebuild(QObject* owner, std::function<void()> rebuild);
    ~QueuedRebuild();
    // Several asks before it runs make one rebuild; none runs once this is gone.
    void ask();

private:
    QObject* owner_;
    std::function<void()> rebuild_;
    bool pending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace korvix_ui::panes
