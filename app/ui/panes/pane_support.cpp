/*
 * Replaces a pane's content widget, passes on changes of the highlighted setting and merges
 * rebuild requests into one queued call.
 */
#include "app/ui/panes/pane_support.h"

#include <QVBoxLayout>
#include <QWidget>

#include "app/core/settings_index/settings_navigation_state.h"

namespace korvix_ui::panes {

QVBoxLayout* freshContent(QWidget*& content, QWidget* parent, int spacing) {
    if (content) {
        // Deletion waits for the event loop, so hiding keeps the old column from showing beside
        // the new one meanwhile.
        content->hide();
        content->deleteLater();
    }
    content = new QWidget(parent);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(spacing);
    return sections;
}

HighlightFollower::HighlightFollower(korvix_app::settings_index::SettingsNavigationState& navigation, Reveal reveal)
    : last_(navigation.highlightedSetting()) {
    connection_ = navigation.changed.connect([this, &navigation, reveal] {
        const auto& highlighted = navigation.highlightedSetting();
        // `changed` may fire while the highlight stays the same; without this check the group
        // would be revealed again.
        if (highlighted == last_) return;
        last_ = highlighted;
        reveal(highlighted);
    });
    reveal(last_);
}

QueuedRebuild::QueuedRebuild(QObject* owner, std::function<void()> rebuild)
    : owner_(owner), rebuild_(std::move(rebuild)) {}

QueuedRebuild::~QueuedRebuild() { *alive_ = false; }

void QueuedRebuild::ask() {
    if (pending_) return;
    pending_ = true;
    std::weak_ptr<bool> alive = alive_;
    QMetaObject::invokeMethod(
        owner_,
        [this, alive] {
            // `alive_` holds the only strong reference, so the lock fails once this object is
            // gone; test it before touching members.
            if (!alive.lock()) return;
            // Cleared before the call so that an ask made during the rebuild queues another.
            pending_ = false;
            rebuild_();
        },
        Qt::QueuedConnection);
}

}  // namespace korvix_ui::panes
