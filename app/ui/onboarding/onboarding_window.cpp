#include "app/ui/onboarding/onboarding_window.h"

#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <optional>

#include "app/core/identity/app_identity.h"
#include "app/core/onboarding/onboarding_pages.h"
#include "app/core/runtime/task.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/brand_tint.h"

namespace korvix_ui::onboarding {

namespace {

namespace core = korvix_app;
using core::store::StoreField;

core::runtime::Task<void> finishThen(std::shared_ptr<core::store::AppStore> store, std::weak_ptr<bool> alive,
                                     std::function<void()> then) {
    co_await store->finishOnboarding();
    if (alive.lock()) then();
}

}  // namespace

OnboardingWindow::OnboardingWindow(core::store::AppStore& store, OnboardingView::Services services,
                                   std::function<void()> onClosed)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      store_(store.weak_from_this()),
      onClosed_(std::move(onClosed)) {
    const QString product = QString::fromUtf8(core::identity::ProductInfo::name.data(),
                                              qsizetype(core::identity::ProductInfo::name.size()));
    setObjectName(QStringLiteral("onboarding"));
    setWindowTitle(product);
    setAccessibleName(product);
    controls::tintWithBrand(this);
    std::weak_ptr<bool> alive = alive_;
    if (!services.turnOn)
        services.turnOn = [this, alive] {
            if (alive.lock()) turnOn();
        };
    if (!services.setUpLater)
        services.setUpLater = [this, alive] {
            if (alive.lock()) setUpLater();
        };
    const std::optional<int> room = services.screenRoom ? services.screenRoom() : std::nullopt;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    view_ = new OnboardingView(store, std::move(services), this);
    column->addWidget(view_);
    setMinimumSize(OnboardingView::minimumWidth, OnboardingView::minimumHeight);
    // One size for every page: each shows whole, and the window does not jump
    // as the person goes through them.
    resize(width, int(core::onboarding::windowHeight(
                      {view_->pageHeightsFor(width), double(view_->barsHeight()), double(height),
                       double(OnboardingView::minimumHeight), room ? std::optional<double>(*room) : std::nullopt})));

    watch_ = store.changed.connect([this](StoreField field) {
        if (field == StoreField::settings || field == StoreField::everything) reconsider();
    });
    liveWatch_ = store.live().changed.connect([this](auto) { reconsider(); });
}

OnboardingWindow::~OnboardingWindow() { *alive_ = false; }

void OnboardingWindow::turnOn() {
    auto store = store_.lock();
    if (!store || finishing_) return;
    finishing_ = true;
    std::weak_ptr<bool> alive = alive_;
    core::runtime::spawn(*store->environment().executor, finishThen(store, alive, [this] { finished(); }));
}

void OnboardingWindow::finished() {
    finishing_ = false;
    auto store = store_.lock();
    finishFailed_ = store && !store->live().running();
    reconsider();
}

// The person leaves for now: also after a "Turn On Korvix" that left
// management off, when being onboarded no longer closes the window.
void OnboardingWindow::setUpLater() {
    if (auto store = store_.lock()) store->setUpLater();
    close();
}

// Closes once the user is onboarded, unless "Turn On Korvix" is still under
// way or left management off (the page then shows why).
void OnboardingWindow::reconsider() {
    auto store = store_.lock();
    if (!store || closing_ || !store->settings().onboarded || finishing_) return;
    if (finishFailed_ && !store->live().running()) return;
    close();
}

void OnboardingWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (closing_) return;
    closing_ = true;
    watch_.disconnect();
    liveWatch_.disconnect();
    if (auto store = store_.lock(); store && !store->settings().onboarded) store->setUpLater();
    if (auto hook = std::exchange(onClosed_, nullptr)) hook();
}

void OnboardingWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateVisibility();
}

void OnboardingWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateVisibility();
}

void OnboardingWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) updateVisibility();
}

// Qt tells no occlusion: a window counts as seen while it is shown and not minimised.
void OnboardingWindow::updateVisibility() { view_->setWindowVisible(isVisible() && !isMinimized()); }

}  // namespace korvix_ui::onboarding
