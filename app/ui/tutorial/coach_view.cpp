/*
 * Shows the tutorial's progress as five dots above one of two bodies: the current move, or the
 * closing sentence. refresh() rebuilds all of it from the store and can run at any time.
 * storeChanged() wraps it for a finished or undone move: it takes a picture of the old body,
 * refreshes, then cross-fades and announces. Changes of the live state go straight to refresh(),
 * with no fade or announcement.
 */
#include "app/ui/tutorial/coach_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/store/app_store.h"
#include "app/core/tutorial/tutorial_progress.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/brand_link.h"
#include "app/ui/desktop/voice_over.h"
#include "app/ui/motion/motion.h"
#include "app/ui/motion/widget_opacity.h"
#include "app/ui/onboarding/dot_row.h"
#include "app/ui/theme/keycap.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::tutorial {

namespace {
namespace core = korvix_app;
using controls::localized;
using core::store::StoreField;
using theme::Theme;

// Both the label and the spoken announcement look up their translation by this text, so the two
// cannot drift apart.
constexpr std::string_view finishedSentence =
    "That was all five. Press the cheat sheet shortcut any time you need a reminder.";
// The accessible text "Step %d of 5" spells the number out, so a change here needs one there too.
constexpr std::int64_t moveCount = 5;
}  // namespace

CoachView::CoachView(core::store::AppStore& store, Hooks hooks, QWidget* parent)
    : QWidget(parent), store_(store), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("overlay.coach"));
    setMinimumWidth(120);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new controls::ThemedLabel(localized("Five moves"), theme::Typeface::sectionTitle(),
                                                Theme::brand(), this),
                      0, Qt::AlignVCenter);
    header->addStretch(1);
    dots_ = new onboarding::DotRow(8, 6, this);
    dots_->setObjectName(QStringLiteral("overlay.coach.steps"));
    header->addWidget(dots_, 0, Qt::AlignVCenter);
    auto* skip = new QPushButton(localized("Skip"), this);
    design::brandLink(skip);
    QFont small = skip->font();
    small.setPointSizeF(theme::Typeface::pointSize(theme::TextStyle::footnote));
    skip->setFont(small);
    skip->setObjectName(QStringLiteral("overlay.coach.skip"));
    skip->setAccessibleName(localized("Skip"));
    connect(skip, &QPushButton::clicked, this, [this] {
        if (hooks_.skip) hooks_.skip();
    });
    skip_ = skip;
    header->addWidget(skip_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Both bodies stay in the column for the view's whole life. refresh() shows at most one of
    // them, and a hidden one takes no space.
    moveBody_ = new QWidget(this);
    auto* move = new QVBoxLayout(moveBody_);
    move->setContentsMargins(0, 0, 0, 0);
    move->setSpacing(8);
    moveTitle_ = new controls::ThemedLabel(QString(), theme::Typeface::display(17, 600), Theme::ink(), moveBody_);
    move->addWidget(moveTitle_);
    request_ = new controls::ThemedLabel(localized("Open at least two windows. Korvix adds them to the strip."),
                                         theme::Typeface::callout(), Theme::inkMuted(), moveBody_);
    request_->setWordWrap(true);
    move->addWidget(request_);
    keysRow_ = new QWidget(moveBody_);
    auto* keysLine = new QHBoxLayout(keysRow_);
    keysLine->setContentsMargins(0, 0, 0, 0);
    keysLine->setSpacing(8);
    keysLine->addWidget(
        new controls::ThemedLabel(localized("Press"), theme::Typeface::callout(), Theme::inkMuted(), keysRow_), 0,
        Qt::AlignVCenter);
    // The row holds "Press" at index 0 and this stretch at index 1 until refresh() inserts the
    // keycaps between them.
    keysLine->addStretch(1);
    move->addWidget(keysRow_);
    column->addWidget(moveBody_);

    finishedBody_ = new QWidget(this);
    auto* finished = new QHBoxLayout(finishedBody_);
    finished->setContentsMargins(0, 0, 0, 0);
    finished->setSpacing(8);
    finished->addWidget(new controls::SymbolView("checkmark.circle.fill", Theme::green(), 20, QSize(22, 22),
                                                 finishedBody_),
                        0, Qt::AlignTop);
    finishedText_ =
        new controls::ThemedLabel(localized(finishedSentence), theme::Typeface::callout(), Theme::ink(), finishedBody_);
    finishedText_->setWordWrap(true);
    finished->addWidget(finishedText_, 1);
    column->addWidget(finishedBody_);

    changed_ = store_.changed.connect([this](StoreField field) { storeChanged(field); });
    live_ = store_.live().changed.connect([this](auto) { refresh(); });
    // Recorded before any change arrives, so opening the coach in the middle of the tutorial does
    // not count as a step.
    completed_ = store_.tutorial().completedCount();
    refresh();
}

// A step is a change in the completed count. A settings change refreshes the text but leaves the
// count alone, so nothing moves or is announced.
void CoachView::storeChanged(StoreField field) {
    if (field != StoreField::tutorial && field != StoreField::settings && field != StoreField::everything) return;
    const std::int64_t completed = store_.tutorial().completedCount();
    const bool stepped = completed_ != completed;
    completed_ = completed;
    // The picture has to be taken before refresh(), which overwrites the old title and keys in
    // place.
    QPixmap before;
    QRect where;
    if (QWidget* body = shownBody(); stepped && body) {
        before = body->grab();
        where = body->geometry();
    }
    refresh();
    if (stepped) {
        moveContent(before, where);
        announceStep();
    }
}

// isVisibleTo asks whether the body would show if this view did, so the answer is right even
// before the panel is on screen.
QWidget* CoachView::shownBody() const {
    if (finishedBody_->isVisibleTo(this)) return finishedBody_;
    if (moveBody_->isVisibleTo(this)) return moveBody_;
    return nullptr;
}

void CoachView::moveContent(const QPixmap& before, const QRect& where) {
    QWidget* body = shownBody();
    const auto animation = motion::animationFor(motion::AnimationKind::move, motion::motionReduced(this));
    // With no animation, no picture or no body to show, the new content simply stands, and a fade
    // still running from an earlier step is brought to its end.
    if (!animation || before.isNull() || !body) {
        stepTween_.finish();
        return;
    }
    // One label is made on the first fade and reused. It lies over the new body, so it lets clicks
    // through and is hidden from the screen reader, which would otherwise meet the old step.
    if (!leaving_) {
        leaving_ = new QLabel(this);
        leaving_->setAttribute(Qt::WA_TransparentForMouseEvents);
        desktop::hideFromVoiceOver(leaving_);
    }
    leaving_->setPixmap(before);
    leaving_->setGeometry(where);
    leaving_->show();
    leaving_->raise();
    // A guarded pointer turns null if the body is destroyed while the fade runs, and the callbacks
    // check it.
    QPointer<QWidget> arriving(body);
    stepTween_.start(
        animation,
        [this, arriving](double p) {
            // The two opacities add up to 1: at p = 0.25 the old picture is at 0.75 and the new
            // body at 0.25.
            stepShown_ = p;
            motion::setWidgetOpacity(leaving_, 1 - p);
            if (arriving) motion::setWidgetOpacity(arriving, p);
        },
        [this, arriving] {
            // Leaves the body fully opaque whatever the last step of the fade was.
            leaving_->hide();
            if (arriving) motion::setWidgetOpacity(arriving, 1);
        });
}

void CoachView::announceStep() {
    const auto& tutorial = store_.tutorial();
    std::string text;
    if (tutorial.finished())
        text = core::localization::L(finishedSentence);
    else if (const auto move = tutorial.current())
        text = core::localization::L(core::tutorial::title(*move));
    else
        return;
    // The text is recorded even when no announcer is set. With neither a finished tutorial nor a
    // current move, the method has already returned and nothing is recorded.
    announced_.push_back(text);
    if (hooks_.announce) hooks_.announce(text);
}

void CoachView::refresh() {
    const auto& tutorial = store_.tutorial();
    const std::int64_t completed = tutorial.completedCount();
    const std::int64_t current = std::min<std::int64_t>(completed, moveCount - 1);
    // With two moves completed, current is 2: the widths are 8, 8, 24, 8, 8, the first three dots
    // take the brand colour and the last two the line colour.
    std::vector<onboarding::DotRow::Dot> dots;
    // A finished tutorial keeps the wide dot on the fifth move.
    for (std::int64_t i = 0; i < moveCount; ++i)
        dots.push_back({i == current ? 24.0 : 8.0, i <= current ? Theme::brand() : Theme::lineStrong(), 1});
    dots_->setDots(std::move(dots));
    // The step is counted from 1 and capped, so two completed moves read as step 3 and five still
    // read as step 5, not 6.
    const std::int64_t step = std::min<std::int64_t>(completed + 1, moveCount);
    dots_->setAccessibleName(
        QString::fromStdString(core::localization::formatCount(core::localization::L("Step %d of 5"), step)));
    skip_->setVisible(!tutorial.finished());

    const auto move = tutorial.current();
    finishedBody_->setVisible(tutorial.finished());
    moveBody_->setVisible(!tutorial.finished() && move.has_value());
    if (move) {
        const QString title = localized(core::tutorial::title(*move));
        moveTitle_->setText(title);
        // The request for more windows and the key row exclude each other: the keys are shown only
        // once there are enough windows to try the move on.
        const bool needsWindows = tutorial.needsMoreWindows(store_.live().observation());
        request_->setVisible(needsWindows);
        keysRow_->setVisible(!needsWindows);
        auto keys = store_.keycaps(*move);
        // Live changes call refresh() too, so the keycaps are rebuilt only when they differ.
        // Deleting the old row also takes it out of the layout, which puts the new one back at
        // index 1, before the stretch.
        if (!keys_ || keys != keys_->keycaps()) {
            delete keys_;
            keys_ = new theme::KeycapRow(std::move(keys), keysRow_);
            static_cast<QHBoxLayout*>(keysRow_->layout())->insertWidget(1, keys_, 0, Qt::AlignVCenter);
        }
        // Built after the keycaps because it reads their accessible name. It joins title and
        // instruction, so the body is read out as one sentence.
        moveBody_->setAccessibleName(needsWindows ? title + QStringLiteral(", ") + request_->text()
                                                  : title + QStringLiteral(", ") + localized("Press") +
                                                        QStringLiteral(" ") + keys_->accessibleName());
    }
    // Applies the new visibility and texts now instead of at the next event, because the panel
    // controller reads contentHeight() right after refresh().
    if (layout()) layout()->activate();
}

// Wrapped text makes the height depend on the width, so it is measured at the panel's width. Qt
// answers -1 when a layout has no such dependence, and the size hint is used then.
int CoachView::contentHeight() const {
    const int forWidth = layout()->heightForWidth(width);
    return forWidth > 0 ? forWidth : layout()->sizeHint().height();
}

}  // namespace korvix_ui::tutorial
