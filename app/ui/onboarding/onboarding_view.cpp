/*
 * Shows the step held in the store's onboarding flow and feeds the user's choices back into that
 * flow. A control never swaps the page itself: it edits a copy of the flow and hands it to the
 * store, and storeChanged then compares the flow's step with step_, rebuilds the page and starts
 * the transition. refresh brings the footer, the page and the polling in line with the store, and
 * may run at any time after construction. Two delayed jobs share the store's executor: poll_
 * repeats the permission check, and advance_ leaves the accessibility page after the grant. wait_
 * belongs to the view, so it survives page rebuilds.
 */
#include "app/ui/onboarding/onboarding_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/core/localization/app_languages.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/runtime/task.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/line_limited_label.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/brand_scene.h"
#include "app/ui/desktop/voice_over.h"
#include "app/ui/motion/motion.h"
#include "app/ui/motion/widget_opacity.h"
#include "app/ui/onboarding/accessibility_page.h"
#include "app/ui/onboarding/enable_page.h"
#include "app/ui/onboarding/onboarding_footer.h"
#include "app/ui/onboarding/plate.h"
#include "app/ui/onboarding/style_page.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::onboarding {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::onboarding::OnboardingStep;
using core::onboarding::PrimaryButton;
using core::store::StoreField;
using theme::Theme;

constexpr auto pollInterval = core::runtime::seconds(1);
constexpr auto advanceDelay = core::runtime::seconds(0.8);
constexpr int pageWidth = 600;
// The page's margins at rest: 40 points on each side, 20 on top, 12 below.
constexpr int pageSide = 40;
constexpr int pageTop = 20;
constexpr int pageBottom = 12;
constexpr double titleMinimumScale = 0.8;
constexpr int titleLines = 2;
constexpr int detailLines = 3;

// A picture of the page being left: what it showed, with no controls to
// press or read while it fades out.
class LeavingPage final : public QWidget {
public:
    // Clicks pass through the picture to whatever lies beneath it, so it can't block the page area
    // during the fade.
    LeavingPage(QPixmap picture, QWidget* parent) : QWidget(parent), picture_(std::move(picture)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, picture_); }

private:
    QPixmap picture_;
};

// The store is taken by value, so the coroutine's own shared pointer keeps it alive until the work
// ends, even if the view is gone by then. checkHealth does the same.
core::runtime::Task<void> finishOnboarding(std::shared_ptr<core::store::AppStore> store) {
    co_await store->finishOnboarding();
}

core::runtime::Task<void> checkHealth(std::shared_ptr<core::store::AppStore> store) { co_await store->healthCheck(); }

// One promise of the welcome page: its symbol over its sentence, read as one.
QWidget* promise(std::string symbol, std::string_view text, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new controls::SymbolView(std::move(symbol), Theme::brand(), 20, QSize(22, 22), box), 0,
                      Qt::AlignLeading);
    auto* label = new controls::ThemedLabel(localized(text), theme::Typeface::callout(), Theme::inkBody(), box);
    label->setWordWrap(true);
    column->addWidget(label);
    // The three promises may wrap to different numbers of lines; the stretch keeps each symbol and
    // sentence at the top of its column.
    column->addStretch(1);
    box->setAccessibleName(label->text());
    return box;
}

QWidget* welcomePage(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // Equal stretches give each promise a third of what the two gaps leave: at 600 points, (600 -
    // 32) / 3 is about 189.
    line->setSpacing(16);
    line->addWidget(promise("rectangle.split.3x1", "Windows line up side by side, never on top of each other.", row), 1);
    line->addWidget(promise("hand.draw", "Move along the line with the keyboard, trackpad or mouse.", row), 1);
    line->addWidget(promise("arrow.uturn.backward.circle", "Pause puts every window back where it was.", row), 1);
    return row;
}

// Uses the serif face only when it is available and covers the current language; otherwise the
// theme's title style is used, so a title is not set in a face that lacks its letters.
QFont titleFont() {
    const std::string code = core::localization::AppLanguages::currentCode();
    if (theme::FontRegistry::serifAvailable() && theme::FontRegistry::serifCovers(code)) {
        QFont serif(theme::FontRegistry::serifFamily());
        serif.setPointSizeF(36);
        return serif;
    }
    return theme::FontSpec{theme::TextStyle::title, QFont::DemiBold}.font();
}

}  // namespace

// The store must be owned by a shared pointer, because the tasks started here call
// shared_from_this on it. The page is built before refreshSetupFindings and refresh, since a store
// change reported from then on reaches the page through shown_.
OnboardingView::OnboardingView(core::store::AppStore& store, Services services, QWidget* parent)
    : QWidget(parent), store_(store), services_(std::move(services)), step_(store.onboarding().step()) {
    setObjectName(QStringLiteral("onboarding.view"));
    setMinimumSize(minimumWidth, minimumHeight);
    motion::setMotionRoot(this, store_.settings().configuration.reducedMotion);
    lastGranted_ = granted();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    design::BrandScene::Options options;
    options.panes = 7;
    // The focused pane counts from 1: a step value of 0 focuses pane 1. storeChanged uses the same
    // formula when the step moves.
    options.focus = double(int(step_) + 1);
    options.compact = false;
    options.clearShare = 0;
    options.centreShare = 0.5;
    // The hero's line lies along its bottom edge, inside its height: the page starts right under it.
    auto* heroBox = new QWidget(this);
    // The scene and its line share one grid cell; the line is created second, so it is drawn over
    // the scene.
    auto* heroCell = new QGridLayout(heroBox);
    heroCell->setContentsMargins(0, 0, 0, 0);
    hero_ = new design::BrandScene(options, heroBox);
    heroCell->addWidget(hero_, 0, 0);
    heroLine_ = new Plate({Theme::sage(), 0.25, std::nullopt, 1, 0, false}, heroBox);
    heroLine_->setFixedHeight(1);
    heroCell->addWidget(heroLine_, 0, 0, Qt::AlignBottom);
    column->addWidget(heroBox);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    pageHost_ = new QWidget;
    scroll_->setWidget(pageHost_);
    // The window's canvas shows through (the scroll area fills its page by default).
    pageHost_->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    footer_ = new OnboardingFooter(
        {[this] {
             if (services_.setUpLater)
                 services_.setUpLater();
             else
                 store_.setUpLater();
         },
         [this] {
             // Back works on a copy of the flow. The view moves only when the store reports the
             // onboarding field, so the shown page and the stored step can't drift apart. The
             // findings are passed in because the flow can't see them.
             auto flow = store_.onboarding();
             flow.back(hasFindings());
             store_.setOnboarding(std::move(flow));
         },
         [this](PrimaryButton::Action action) { primary(action); }},
        this);
    column->addWidget(footer_);

    changed_ = store_.changed.connect([this](StoreField field) { storeChanged(field); });
    // Kept: the window may outlive the store by a turn of the event loop.
    notifications_ = store_.environment().notifications;
    if (auto notifications = notifications_) {
        // The observer holds only a weak pointer to the flag, so a notification that arrives once
        // the view is destroyed finds nothing to lock and returns before touching the view.
        std::weak_ptr<bool> alive = alive_;
        activeToken_ = notifications->addObserver(core::store::SystemNotification::applicationDidBecomeActive,
                                                  [this, alive] {
                                                      if (alive.lock()) becameActive();
                                                  });
    }
    buildPage();
    placeHero();
    // The first page doesn't come through storeChanged, which is where a later arrival on this
    // page is noted, so a flow that starts here must begin the wait itself.
    if (step_ == OnboardingStep::accessibility) wait_.shown(store_.environment().clock->now());
    // The Mac setup check runs when the window shows, so the style page's warning is current.
    store_.refreshSetupFindings();
    refresh();
}

OnboardingView::~OnboardingView() {
    *alive_ = false;
    if (activeToken_ && notifications_) notifications_->removeObserver(*activeToken_);
}

bool OnboardingView::granted() const { return store_.trust().hostTrusted; }
bool OnboardingView::hasFindings() const { return !store_.setupFindings().empty(); }

int OnboardingView::heroHeight() const { return hero_->height(); }

// A repeated value returns early; a real change starts or stops the polling at once instead of at
// the next refresh.
void OnboardingView::setWindowVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    updatePolling();
}

void OnboardingView::storeChanged(StoreField field) {
    switch (field) {
        case StoreField::onboarding:
            // This field may be reported without a new step; then the page stays and is only
            // refreshed, with no transition.
            if (store_.onboarding().step() != step_) {
                const OnboardingStep previous = step_;
                // step_ changes before stepChanged because buildPage and the hero's target height
                // read it. The wait is told of the arrival first too, since the new page is built
                // with wait_.
                step_ = store_.onboarding().step();
                if (step_ == OnboardingStep::accessibility && previous != step_)
                    wait_.arrived(store_.environment().clock->now());
                stepChanged();
                hero_->setFocusPane(double(int(step_) + 1));
            }
            refresh();
            break;
        case StoreField::trust:
            // trustChanged compares with lastGranted_ to catch the moment of the grant; the
            // refresh after it then updates the footer and the page.
            trustChanged(granted());
            refresh();
            break;
        case StoreField::settings:
        case StoreField::busyOperations:
        case StoreField::banner:
        case StoreField::setupFindings:
        case StoreField::setupOutcomes:
        case StoreField::everything:
            refresh();
            break;
        default:
            break;
    }
}

// Builds a page without touching shown_, so it serves both the live page and the measuring in
// pageHeightsFor. Of accessibility, style and enable at most one is set, and none on the welcome
// page; callers test these pointers to learn which page they hold. The host must have no layout
// yet. Qt's parent chain owns the widgets, so deleting content removes them together.
OnboardingView::PageParts OnboardingView::makePage(OnboardingStep step, core::onboarding::PermissionWait& wait,
                                                   QWidget* host) {
    PageParts parts;
    auto* hostLine = new QHBoxLayout(host);
    hostLine->setContentsMargins(pageSide, pageTop, pageSide, pageBottom);
    hostLine->setSpacing(0);
    parts.content = new QWidget(host);
    parts.content->setObjectName(QStringLiteral("onboarding.page"));
    parts.content->setMaximumWidth(pageWidth);
    // The content takes the width up to its maximum of 600, and the outer stretches share the
    // rest. A host 720 wide leaves 640 inside the margins, so 20 points stay free on each side.
    hostLine->addStretch(0);
    hostLine->addWidget(parts.content, 1);
    hostLine->addStretch(0);

    auto* column = new QVBoxLayout(parts.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    auto* header = new QWidget(parts.content);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(8);
    const std::int64_t numbers[] = {std::int64_t(step) + 1, std::int64_t(core::onboarding::allOnboardingSteps.size())};
    parts.stepLabel = new controls::ThemedLabel(
        QString::fromStdString(core::localization::formatCounts(core::localization::L("Step %d of %d"), numbers)),
        {theme::TextStyle::footnote, QFont::DemiBold}, Theme::jade(), header);
    // VoiceOver lands on the title and reads the page from there, not the step.
    desktop::hideFromVoiceOver(parts.stepLabel);
    headerColumn->addWidget(parts.stepLabel);
    const auto copy = core::onboarding::pageCopy(step);
    parts.title = new controls::LineLimitedLabel(localized(copy.title), titleLines, theme::Typeface::body(),
                                                 Theme::heroInk(), header);
    parts.title->setFont(titleFont());
    parts.title->setMinimumScale(titleMinimumScale);
    parts.title->setObjectName(QStringLiteral("onboarding.title"));
    desktop::markHeading(parts.title);
    headerColumn->addWidget(parts.title);
    parts.detail = new controls::LineLimitedLabel(localized(copy.detail), detailLines, theme::Typeface::body(),
                                                  Theme::inkMuted(), header);
    headerColumn->addWidget(parts.detail);
    column->addWidget(header);

    switch (step) {
        case OnboardingStep::welcome: column->addWidget(welcomePage(parts.content)); break;
        case OnboardingStep::accessibility:
            parts.accessibility = new AccessibilityPage(store_, wait, parts.content);
            column->addWidget(parts.accessibility);
            break;
        case OnboardingStep::style:
            parts.style = new StylePage(store_, services_.screens, parts.content);
            column->addWidget(parts.style);
            break;
        case OnboardingStep::enable:
            parts.enable = new EnablePage(store_, parts.content);
            column->addWidget(parts.enable, 1);
            break;
    }
    // The enable page takes the spare height itself through its own stretch. The other pages get
    // an empty stretch, which keeps their content at the top.
    if (step != OnboardingStep::enable) column->addStretch(1);
    return parts;
}

// The old content goes first, then the host's layout, because a widget accepts a new layout only
// when it has none. From the first delete until shown_ is reassigned its pointers are stale, so
// nothing may read them in between. Anything needed from the old page, such as its picture, must
// be taken before this call.
void OnboardingView::buildPage() {
    delete shown_.content;
    delete pageHost_->layout();
    shown_ = makePage(step_, wait_, pageHost_);
    // A child added to a parent that is already visible stays hidden until it is shown.
    shown_.content->show();
    scroll_->verticalScrollBar()->setValue(0);
}

void OnboardingView::refresh() {
    // The application's own reduced motion may change while the window shows.
    motion::setMotionRoot(this, store_.settings().configuration.reducedMotion);
    footer_->showStep(step_, granted(), store_.busyOperations());
    if (shown_.accessibility) shown_.accessibility->refresh();
    if (shown_.style) shown_.style->refresh();
    if (shown_.enable) shown_.enable->refresh();
    updatePolling();
}

// Ends a running step change first; otherwise its next frame would overwrite the height set here.
void OnboardingView::placeHero() {
    stepEase_.finish();
    hero_->setFixedHeight(int(std::round(core::onboarding::heroHeight(step_, double(height())))));
}

void OnboardingView::stepChanged() {
    // A change still under way ends first, so the picture taken is the page at rest.
    stepEase_.finish();
    // Without a visible page of some size there is nothing to fade, so the new page is put in
    // place directly.
    const bool animated = isVisible() && shown_.content && !shown_.content->size().isEmpty();
    QPixmap leaving;
    QRect leavingAt;
    if (animated) {
        // The picture and its position are taken before buildPage deletes the widget they come
        // from. The position is in viewport coordinates because the picture becomes a child of the
        // viewport.
        leaving = shown_.content->grab();
        leavingAt = QRect(shown_.content->mapTo(scroll_->viewport(), QPoint(0, 0)), shown_.content->size());
    }
    buildPage();
    // VoiceOver reads the new page from its title.
    desktop::moveVoiceOverCursor(shown_.title);
    if (!animated) {
        placeHero();
        return;
    }
    leaving_ = new LeavingPage(std::move(leaving), scroll_->viewport());
    leaving_->setGeometry(leavingAt);
    leaving_->show();
    // The picture goes beneath the page host, which fills no background, so the old page shows
    // through while the new one fades in above it.
    leaving_->lower();

    const bool reduced = motion::motionReduced(this);
    const double offset = motion::enterOffset(reduced, motion::Edge::bottom);
    const double heroFrom = hero_->height();
    const double heroTo = core::onboarding::heroHeight(step_, double(height()));
    // Puts the new page in its starting state before the tween runs, so it isn't seen at full
    // opacity in its final place for a frame.
    placePage(offset, 0);
    // With p going from 0 to 1, one tween drives the hero and both pages. Take a hero going from
    // 278 to 140 and an offset of 6: at p = 0.5 the hero is 209 high, the new page is 3 points
    // below its place at half opacity, and the old picture has sunk 3 points at half opacity.
    stepEase_.start(
        motion::animationFor(motion::AnimationKind::settle, reduced),
        [this, offset, heroFrom, heroTo, leavingAt](double p) {
            hero_->setFixedHeight(int(std::round(heroFrom + (heroTo - heroFrom) * p)));
            placePage(offset * (1 - p), p);
            if (!leaving_) return;
            leaving_->move(leavingAt.topLeft() + QPoint(0, int(std::lround(offset * p))));
            motion::setWidgetOpacity(leaving_, 1 - p);
        },
        [this] {
            delete leaving_;
            // Cleared so that leavingPage() returns null once the fade is over and the step
            // callback's test stays valid.
            leaving_ = nullptr;
        });
}

void OnboardingView::placePage(double offset, double opacity) {
    // The margins trade the offset, so the page area keeps its height and nothing else moves.
    const int shift = int(std::lround(offset));
    // With an offset of 6 the margins become 26 and 6, still 32 together. An offset above 12 would
    // make the bottom margin negative.
    pageHost_->layout()->setContentsMargins(pageSide, pageTop + shift, pageSide, pageBottom - shift);
    // Applies the margins now, so the move and the opacity change belong to the same frame.
    pageHost_->layout()->activate();
    motion::setWidgetOpacity(shown_.content, std::clamp(opacity, 0.0, 1.0));
}

// The footer has a fixed height, so its minimum is its real height, 64, even before the first
// layout.
int OnboardingView::barsHeight() const { return footer_->minimumHeight(); }

// The page height is the layout's at this width, margins included. The core adds the hero and the
// bars to it; sizeHint's 580 is passed as the ideal height.
int OnboardingView::heightFitting(int width) const {
    const int page = pageHost_->layout()->totalHeightForWidth(width);
    return int(core::onboarding::heightFitting(step_, page, barsHeight(), sizeHint().height()));
}

// The results hold the page and its margins, not the hero or the footer. Each page is parented to
// this view so it inherits the same font, and is given a wait of its own so that measuring leaves
// wait_ untouched.
std::vector<double> OnboardingView::pageHeightsFor(int width) {
    std::vector<double> heights;
    for (const OnboardingStep step : core::onboarding::allOnboardingSteps) {
        // Built aside, never shown, gone before the next.
        QWidget aside(this);
        aside.hide();
        core::onboarding::PermissionWait wait;
        const PageParts parts = makePage(step, wait, &aside);
        if (parts.accessibility) parts.accessibility->showEveryPart();
        if (parts.style) parts.style->showEveryPart();
        if (parts.enable) parts.enable->showEveryPart();
        heights.push_back(aside.layout()->totalHeightForWidth(width));
    }
    return heights;
}

void OnboardingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // placeHero finishes a running step change, so calling it here during the transition would cut
    // the animation short.
    if (!stepEase_.running()) placeHero();
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeHero();
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvas().resolve(theme::Appearance::current()));
}

// Acts only on the change from missing to granted. lastGranted_ is updated before the early
// return, so a grant on another page is recorded and not taken for a new one later. A permission
// already present at construction doesn't count as an arrival either.
void OnboardingView::trustChanged(bool nowGranted) {
    const bool arrived = nowGranted && !lastGranted_;
    lastGranted_ = nowGranted;
    if (!arrived || step_ != OnboardingStep::accessibility) return;
    if (services_.announce) services_.announce(core::localization::L("Access granted"));
    // A moment to see both rows done and the switch on; the flow moves only
    // if it is still on this page with the permission.
    advance_.schedule(*store_.environment().executor, advanceDelay, [this] {
        // The flow, the permission and the findings are read when the delay ends, not when it
        // starts, so a step taken or a permission lost in between is respected. The store is
        // written only if the flow reports a move.
        auto flow = store_.onboarding();
        if (flow.accessibilityChanged(granted(), hasFindings())) store_.setOnboarding(std::move(flow));
    });
}

// The health check runs as a task, so the wait is told the trust known at this moment; a different
// result comes later through storeChanged.
void OnboardingView::becameActive() {
    core::runtime::spawn(*store_.environment().executor, checkHealth(store_.shared_from_this()));
    wait_.becameActive(granted());
    if (shown_.accessibility) shown_.accessibility->refresh();
}

void OnboardingView::updatePolling() {
    if (!core::onboarding::PermissionWait::polls(step_, visible_, granted())) {
        poll_.cancel();
        return;
    }
    // refresh calls this on many store changes. Rescheduling a waiting job each time would push
    // the check back again and again, so a pending one is left alone.
    if (poll_.pending()) return;
    poll_.schedule(*store_.environment().executor, pollInterval, [this] {
        // The time is set before the page refreshes, so what it shows of the wait is current.
        wait_.now = store_.environment().clock->now();
        if (shown_.accessibility) shown_.accessibility->refresh();
        core::runtime::spawn(*store_.environment().executor, checkHealth(store_.shared_from_this()));
        // Each turn asks for the next, so the loop ends by itself once the step, the visibility or
        // the permission no longer calls for it.
        updatePolling();
    });
}

void OnboardingView::primary(PrimaryButton::Action action) {
    switch (action) {
        case PrimaryButton::Action::openSettings:
            // Noted before the request goes to the store, so a refresh set off by that request
            // already sees it.
            wait_.openedSettings = true;
            store_.requestAccessibility();
            refresh();
            break;
        case PrimaryButton::Action::turnOn:
            if (services_.turnOn)
                services_.turnOn();
            else
                core::runtime::spawn(*store_.environment().executor, finishOnboarding(store_.shared_from_this()));
            break;
        case PrimaryButton::Action::advance: {
            // The flow picks the next step from the permission and the findings; the page follows
            // through storeChanged, as with Back.
            auto flow = store_.onboarding();
            flow.advance(granted(), hasFindings());
            store_.setOnboarding(std::move(flow));
            break;
        }
    }
}

}  // namespace korvix_ui::onboarding
