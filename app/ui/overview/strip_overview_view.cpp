/*
 * Builds the whole widget tree once, in the constructor, and from then on follows the model:
 * modelChanged turns each changed field into a call on the map, the header, the search field or
 * the results. Input takes the opposite path, since field edits, field commands and workspace keys
 * go straight to the model, and what they alter comes back through its signal. syncMode picks the
 * page of the stack from the model's search mode. Opening and closing run on two separate values,
 * reveal_ for the map and fade_ for the header, field and backdrop, written through setReveal and
 * setFade.
 */
#include "app/ui/overview/strip_overview_view.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/core/localization/app_languages.h"
#include "app/core/localization/localizer.h"
#include "app/core/workspaces/workspace_names.h"
#include "app/ui/controls/localized.h"
#include "app/ui/motion/motion.h"
#include "app/ui/overview/overview_map_view.h"
#include "app/ui/overview/overview_results_view.h"
#include "app/ui/overview/overview_search_field.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/theme/theme.h"
#include "app/ui/workspaces/workspace_indicator.h"

namespace korvix_ui::overview {

namespace core = korvix_app;
using core::localization::L;
using core::overview::OverviewModel;
using theme::Appearance;
using theme::Theme;

namespace {

constexpr int headerWidth = 340;
constexpr double backdropAlpha = 0.28;

// The colour is resolved for the appearance of the moment, so the returned palette does not follow
// later changes; restyle has to build it again.
QPalette withText(QPalette palette, const theme::DynamicColor& color) {
    palette.setColor(QPalette::WindowText, color.resolve(Appearance::current()));
    return palette;
}

}  // namespace

StripOverviewView::StripOverviewView(OverviewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("overlay.overview");
    setAccessibleName(QString::fromStdString(L("Strip Overview")));
    setLayoutDirection(Qt::LeftToRight);

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    header_ = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header_);
    headerColumn->setContentsMargins(0, 24, 0, 8);
    headerColumn->setSpacing(8);
    workspaceName_ = new QLabel(header_);
    workspaceName_->setObjectName("overlay.overview.workspace");
    workspaceName_->setTextFormat(Qt::PlainText);  // a name the user typed
    workspaceName_->setAlignment(Qt::AlignCenter);
    workspaceName_->setFont(theme::Typeface::display(22, 600).font());
    headerColumn->addWidget(workspaceName_, 0, Qt::AlignHCenter);
    keys_ = new workspaces::WorkspaceIndicator({}, false, [this](std::int64_t number) { model_.onSwitchWorkspace(number); },
                                               header_);
    keys_->setFixedWidth(headerWidth);
    headerColumn->addWidget(keys_, 0, Qt::AlignHCenter);
    column_->addWidget(header_);

    fieldRow_ = new QWidget(this);
    auto* fieldLayout = new QHBoxLayout(fieldRow_);
    fieldLayout->setContentsMargins(0, 24, 0, 8);
    field_ = new OverviewSearchField(fieldRow_);
    field_->onCommand = [this](core::overview::OverviewFieldCommand command) { return model_.handle(command); };
    // The model's query comes back through modelChanged into setQuery, which is how a query
    // cleared by the model also empties the field.
    field_->onEdited = [this](const std::string& text) { model_.setQuery(text); };
    fieldLayout->addWidget(field_, 0, Qt::AlignHCenter);
    column_->addWidget(fieldRow_);

    content_ = new QStackedWidget(this);
    map_ = new OverviewMapView(model_, content_);
    content_->addWidget(map_);
    resultsPage_ = new QWidget(content_);
    auto* resultsColumn = new QVBoxLayout(resultsPage_);
    resultsColumn->setContentsMargins(0, 0, 0, 0);
    results_ = new OverviewResultsView(model_, resultsPage_);
    resultsColumn->addWidget(results_, 1, Qt::AlignHCenter);
    // Centred in its layout, the list would get only its preferred width; this minimum keeps it
    // from being narrower than its maximum width.
    results_->setMinimumWidth(OverviewResultsView::maximumWidth);
    noResults_ = new QLabel(QString::fromStdString(L("No results")), resultsPage_);
    noResults_->setTextFormat(Qt::PlainText);
    noResults_->setObjectName("overlay.overview.noresults");
    noResults_->setAccessibleName(noResults_->text());
    noResults_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    noResults_->setContentsMargins(0, 64, 0, 0);
    noResults_->setFont(theme::Typeface::leadLarge().font());
    resultsColumn->addWidget(noResults_, 1);
    content_->addWidget(resultsPage_);
    column_->addWidget(content_, 1);

    // Each widget owns the effect installed on it, so these pointers stay good as long as the
    // header and the field row keep them.
    headerFade_ = new QGraphicsOpacityEffect(header_);
    header_->setGraphicsEffect(headerFade_);
    fieldFade_ = new QGraphicsOpacityEffect(fieldRow_);
    fieldRow_->setGraphicsEffect(fieldFade_);

    // Connected after the children exist, because modelChanged uses them without checks. The
    // signal tells only of changes, so the calls below read the model's present state once.
    connection_ = model_.changed.connect([this](OverviewModel::Field field) { modelChanged(field); });
    connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, this, [this] { restyle(); });
    restyle();
    syncLanguage();
    syncHeader();
    syncMode(false);
    // A view made before the model is shown starts at 0 and waits for the shown field to animate
    // it. With reduced motion it starts at 1 already.
    const double revealed = model_.shown() || reduced() ? 1 : 0;
    setReveal(revealed);
    setFade(revealed);
}

StripOverviewView::~StripOverviewView() = default;

bool StripOverviewView::reduced() const { return model_.reducedMotion() || motion::motionReduced(this); }

bool StripOverviewView::showsResults() const { return showingResults_; }

void StripOverviewView::modelChanged(OverviewModel::Field field) {
    using F = OverviewModel::Field;
    switch (field) {
        case F::strip:
        case F::titles: map_->invalidate(); break;
        case F::selected: map_->moveHighlight(!reduced()); break;
        // With reduced motion the target stays 1 even when the model is no longer shown, so the
        // content does not fade out here.
        case F::shown: revealTo(model_.shown() || reduced() ? 1 : 0); break;
        case F::workspaces: syncHeader(); break;
        case F::query:
            field_->setQuery(model_.query());
            syncMode(true);
            break;
        case F::results:
            // Reloaded before syncMode, which may bring the list into view.
            results_->reload();
            syncMode(true);
            break;
        case F::selection: results_->followSelection(); break;
        case F::entries: break;
    }
}

void StripOverviewView::restyle() {
    workspaceName_->setPalette(withText(workspaceName_->palette(), Theme::ink()));
    noResults_->setPalette(withText(noResults_->palette(), Theme::inkMuted()));
    field_->restyle();
    update();
}

void StripOverviewView::syncLanguage() {
    setLocale(controls::applicationLocale());
    const bool rtl = core::localization::AppLanguages::isRTL(model_.language());
    field_->setRightToLeft(rtl);
    resultsPage_->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

// Without a summary the name and keys keep their last content, hidden with the header.
void StripOverviewView::syncHeader() {
    const auto& summary = model_.workspaces();
    header_->setVisible(summary.has_value());
    // The field sits 8 below the keys, or 24 below the top without them.
    fieldRow_->layout()->setContentsMargins(0, summary ? 8 : 24, 0, 8);
    if (!summary) return;
    workspaceName_->setText(QString::fromStdString(core::workspaces::WorkspaceNames::label(summary->current, summary->names)));
    keys_->setSummary(*summary);
}

void StripOverviewView::syncMode(bool animate) {
    const bool search = model_.searchMode();
    const bool empty = model_.results().empty();
    // Set before the early return below: going from "saf" to "safzzz" stays in search mode, yet
    // the list must still give way to the label.
    results_->setVisible(!empty);
    noResults_->setVisible(empty);
    if (search == showingResults_) return;
    showingResults_ = search;
    content_->setCurrentWidget(search ? resultsPage_ : static_cast<QWidget*>(map_));
    if (!animate) return;
    // The part that comes in fades in over the backdrop.
    if (!contentFade_) {
        // The effect exists only during the switch. A switch that comes before the fade has ended
        // reuses it and starts again from 0.
        contentFade_ = new QGraphicsOpacityEffect(content_);
        content_->setGraphicsEffect(contentFade_);
    }
    contentFade_->setOpacity(0);
    modeTween_.start(motion::fadeAnimation(), [this](double p) { if (contentFade_) contentFade_->setOpacity(p); },
                     [this] {
                         // Removing the effect deletes it, so the pointer is cleared with it; the
                         // step above checks that pointer before using it.
                         content_->setGraphicsEffect(nullptr);
                         contentFade_ = nullptr;
                     });
}

void StripOverviewView::revealTo(double target) {
    if (const double from = reveal_; from != target)
        revealTween_.start(motion::animationFor(motion::AnimationKind::settle, reduced()),
                           [this, from, target](double p) { setReveal(from + (target - from) * p); });
    if (const double from = fade_; from != target)
        fadeTween_.start(reduced() ? std::nullopt : std::optional(motion::fadeAnimation()),
                         [this, from, target](double p) { setFade(from + (target - from) * p); });
}

void StripOverviewView::setReveal(double reveal) {
    reveal_ = reveal;
    map_->setReveal(reveal);
}

void StripOverviewView::setFade(double fade) {
    fade_ = fade;
    headerFade_->setOpacity(fade);
    fieldFade_->setOpacity(fade);
    // At 1 the effects are switched off and the widgets paint directly; a lower value switches
    // them on again.
    headerFade_->setEnabled(fade < 1);
    fieldFade_->setEnabled(fade < 1);
    update();
}

void StripOverviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The backdrop has no effect of its own and scales its alpha instead: a fade of 0.5 gives 0.28
    // * 0.5 = 0.14. This is why setFade ends with an update.
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(backdropAlpha * fade_)));
}

}  // namespace korvix_ui::overview
