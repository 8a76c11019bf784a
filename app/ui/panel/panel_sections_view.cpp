/*
 * Builds the upper part of the panel from widgets that mirror the store and keep no truth of their
 * own. PanelHeaderView is handed a finished value through present(), while LayoutSectionView and
 * BlockedView derive theirs in refresh(). Both of those constructors end with refresh(), so the
 * child widgets it touches must be made before that call. Input goes the other way, to the store
 * or the defaults, and the widgets follow when the next present() or refresh() brings the result.
 */
#include "app/ui/panel/panel_sections_view.h"

#include <QPainter>
#include <cmath>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/core/defaults/user_defaults.h"
#include "app/core/identity/app_identity.h"
#include "app/core/localization/localizer.h"
#include "app/core/menu_panel/panel_tasks.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/line_limited_label.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/design/brand_scene.h"
#include "app/ui/layout_picker/workspace_layout_picker.h"
#include "app/ui/panel/qt_text.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/tool_tip_text.h"
#include "app/ui/workspaces/workspace_indicator.h"

namespace korvix_ui::panel {

using korvix_app::localization::L;
using korvix_app::menu_panel::BlockedState;
using korvix_app::menu_panel::LayoutSection;
using korvix_app::menu_panel::PanelHeader;
using korvix_app::settings::LayoutAxis;
using theme::Theme;
using theme::Typeface;

namespace {


// Wraps onto as many lines as the text needs.
constexpr int allLines = 100;

}  // namespace

// --- Header ------------------------------------------------------------------

PanelMark::PanelMark(double size, QWidget* parent) : QWidget(parent), size_(size) {
    // Rounded up so that a fractional size is not clipped: 18.5 gives a 19 pixel square, in which
    // paintEvent still draws at 18.5.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    // Decorative: the status next to it says what matters.
    setAccessibleName({});
}

void PanelMark::setOpacity(double opacity) {
    // present() hands over the opacity each time, so an unchanged value must not cost a repaint.
    if (opacity_ == opacity) return;
    opacity_ = opacity;
    update();
}

void PanelMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(opacity_);
    design::LiftMark::paint(painter, QRectF(0, 0, size_, size_));
}

PanelHeaderView::PanelHeaderView(korvix_app::store::AppStore& store, QWidget* parent)
    : QWidget(parent), store_(store) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 12);
    row->setSpacing(10);

    mark_ = new PanelMark(30, this);
    row->addWidget(mark_, 0, Qt::AlignVCenter);

    // The product name and the status line read as one element.
    status_ = new QWidget(this);
    status_->setObjectName("popover.status");
    auto* lines = new QVBoxLayout(status_);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    theme::FontSpec name = Typeface::body();
    name.weight = QFont::DemiBold;
    lines->addWidget(new controls::ThemedLabel(qtext(korvix_app::identity::ProductInfo::name), name, Theme::ink(), status_));
    theme::FontSpec callout = Typeface::callout();
    callout.monospaced = false;
    statusLine_ = new controls::LineLimitedLabel({}, 2, callout, Theme::inkMuted(), status_);
    lines->addWidget(statusLine_);
    row->addWidget(status_, 1, Qt::AlignVCenter);
    row->addSpacing(8);

    switch_ = new controls::Toggle(this);
    switch_->setObjectName("popover.switch");
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    // The click handler holds the store weakly, so the connection does not keep it alive.
    // weak_from_this() gives an empty pointer unless a shared_ptr already owns the store.
    const std::weak_ptr<korvix_app::store::AppStore> weak = store_.weak_from_this();
    connect(switch_, &QAbstractButton::clicked, this, [this, weak] {
        // The flip itself is not the answer: the switch shows what the engine does.
        switch_->setChecked(shown_.switchOn);
        korvix_app::menu_panel::startStoreTask(weak, [](korvix_app::store::AppStore& s) { return s.togglePause(); });
    });
}

double PanelHeaderView::markOpacity() const { return mark_->opacity(); }

void PanelHeaderView::present(const PanelHeader& header) {
    // Kept because the click handler reads shown_.switchOn to put the switch back after the button
    // has flipped itself.
    shown_ = header;
    mark_->setOpacity(header.markOpacity);
    statusLine_->setText(qtext(header.statusLine));
    // Joins both labels into one name, such as "Korvix, " followed by the status line, and has to
    // be rebuilt whenever that line changes.
    status_->setAccessibleName(qtext(korvix_app::identity::ProductInfo::name) + ", " + qtext(header.statusLine));
    switch_->setVisible(header.showsSwitch);
    switch_->setChecked(header.switchOn);
    switch_->setEnabled(header.switchEnabled);
    switch_->setAccessibleName(qtext(header.switchLabel));
    switch_->setToolTip(theme::toolTipText(header.switchHelp));
}

// --- Tip preference ------------------------------------------------------------

bool tipSeen(const korvix_app::defaults::UserDefaults& defaults) {
    // A missing value counts as not seen, and so does any text other than exactly "true" or "1".
    // setTipSeen() writes "true".
    const auto value = defaults.string(tipSeenKey);
    return value && (*value == "true" || *value == "1");
}

void setTipSeen(korvix_app::defaults::UserDefaults& defaults) { defaults.setString(tipSeenKey, "true"); }

// --- Layout section --------------------------------------------------------------

LayoutSectionView::LayoutSectionView(korvix_app::store::AppStore& store, korvix_app::defaults::UserDefaults& defaults,
                                     std::function<std::optional<std::string>(std::int64_t)> screenName,
                                     QWidget* parent)
    : QWidget(parent), store_(store), defaults_(defaults), screenName_(std::move(screenName)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    heading_ = new QWidget(this);
    heading_->setAccessibleName(qtext(L("Layout")));
    auto* headingRow = new QHBoxLayout(heading_);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(4);
    theme::FontSpec caption = Typeface::footnote();
    caption.weight = QFont::DemiBold;
    headingRow->addWidget(new controls::ThemedLabel(qtext(L("Layout")), caption, Theme::inkMuted(), heading_));
    // The dot is a label of its own so that refresh() can hide it together with the display's
    // name; a heading without a name then reads "Layout" with no trailing dot.
    dot_ = new controls::ThemedLabel("\u00b7", caption, Theme::inkMuted(), heading_);
    headingRow->addWidget(dot_);
    display_ = new controls::ThemedLabel({}, caption, Theme::inkMuted(), heading_);
    display_->setObjectName("popover.display");
    headingRow->addWidget(display_);
    headingRow->addStretch(1);
    column->addWidget(heading_);

    // Made with both optionals empty. The refresh() that ends this constructor hands over the
    // section's display and space.
    picker_ = new layout_picker::WorkspaceLayoutPicker(store_, std::nullopt, std::nullopt, true, this);
    column->addWidget(picker_);

    orientation_ = new QWidget(this);
    auto* orientationRow = new QHBoxLayout(orientation_);
    orientationRow->setContentsMargins(0, 0, 0, 0);
    orientationRow->setSpacing(8);
    orientationRow->addWidget(new controls::ThemedLabel(qtext(L("Orientation")), Typeface::body(), Theme::ink(),
                                                        orientation_));
    orientationRow->addStretch();
    // Horizontal is just the starting selection until refresh() sets the section's axis. The
    // callback reads the store's configuration at the moment of the choice, while the place to
    // write the axis comes from the section last shown.
    axis_ = new controls::Segmented<LayoutAxis>(
        {{LayoutAxis::horizontal, qtext(L("Horizontal"))}, {LayoutAxis::vertical, qtext(L("Vertical"))}},
        LayoutAxis::horizontal,
        [this](LayoutAxis axis) {
            // The axis where it is in force for the display the heading names.
            if (!section_.orientation) return;
            store_.updateConfiguration(section_.orientation->writing(store_.settings().configuration, axis));
        },
        false, orientation_);
    axis_->setObjectName("popover.orientation");
    axis_->setAccessibleName(qtext(L("Orientation")));
    orientationRow->addWidget(axis_);
    column->addWidget(orientation_);

    tip_ = new QWidget(this);
    tip_->setObjectName("popover.tip");
    auto* tipRow = new QHBoxLayout(tip_);
    tipRow->setContentsMargins(0, 0, 0, 0);
    tipRow->setSpacing(8);
    tipRow->addWidget(new controls::SymbolView("lightbulb", Theme::brand(), 14, QSize(16, 16), tip_), 0, Qt::AlignTop);
    tipText_ = new controls::LineLimitedLabel({}, allLines, Typeface::callout(), Theme::inkMuted(), tip_);
    tipRow->addWidget(tipText_, 1);
    auto* close = new controls::SymbolButton("xmark", Theme::inkFaint(), 10, QSize(16, 16), qtext(L("Dismiss")), tip_);
    close->setObjectName("popover.tip.dismiss");
    tipRow->addWidget(close, 0, Qt::AlignTop);
    // The order matters: refresh() asks tipSeen(), so the mark must be stored first or the tip
    // would stay. The refresh hides tip_ and deletes nothing, so the clicked button survives its
    // own click.
    connect(close, &QAbstractButton::clicked, this, [this] {
        setTipSeen(defaults_);
        refresh();
    });
    column->addWidget(tip_);
    refresh();
}

// Derives a whole new section and compares it with the one shown, so callers may call this after
// any change without working out what changed.
void LayoutSectionView::refresh() {
    auto section = LayoutSection::make(store_, tipSeen(defaults_), screenName_);
    // The first call must go through even if the derived section equals the default one in
    // section_. Otherwise the visibility of the dot, the name, the orientation row and the tip
    // would never be set.
    if (section == section_ && !first_) return;
    first_ = false;
    section_ = std::move(section);

    dot_->setVisible(section_.displayName.has_value());
    display_->setVisible(section_.displayName.has_value());
    if (section_.displayName) {
        const QString name = qtext(*section_.displayName);
        // The heading cuts the middle out of names wider than 200 pixels, keeping both ends
        // readable. The accessible name below keeps the full text.
        display_->setText(display_->fontMetrics().elidedText(name, Qt::ElideMiddle, 200));
        display_->setAccessibleName(name);
    }
    picker_->setScope(section_.pickerDisplay, section_.pickerSpace);

    orientation_->setVisible(section_.orientation.has_value());
    if (section_.orientation) axis_->setSelection(section_.orientation->axis);

    // The indicator is built when a section first has workspaces, and later refreshes update that
    // same widget.
    if (section_.workspaces) {
        if (!indicator_) {
            indicator_ = new workspaces::WorkspaceIndicator(
                *section_.workspaces, true,
                [this](std::int64_t number) {
                    // Numbers outside 1 to 9 are ignored: 9 switches, while 0 and 10 do nothing.
                    if (number >= 1 && number <= 9) store_.switchWorkspace(number);
                },
                this);
            // The cast relies on the constructor having installed a QVBoxLayout. Inserting at the
            // tip's index puts the indicator directly above the tip, below the orientation row.
            static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(tip_), indicator_, 0, Qt::AlignLeading);
        } else {
            indicator_->setSummary(*section_.workspaces);
        }
    }
    // Hidden, not deleted, when the workspaces go, so the next section that has them can reuse it.
    if (indicator_) indicator_->setVisible(section_.workspaces.has_value());

    tip_->setVisible(section_.tipKeys.has_value());
    if (section_.tipKeys) {
        const QString sentence = qtext(korvix_app::menu_panel::tipSentence(*section_.tipKeys));
        tipText_->setText(sentence);
        tip_->setAccessibleName(sentence);
    }
}

// --- Blocked state ----------------------------------------------------------------

BlockedView::BlockedView(korvix_app::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName("popover.blocked");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    sentence_ = new controls::LineLimitedLabel({}, allLines, Typeface::callout(), Theme::inkMuted(), this);
    column->addWidget(sentence_);
    refresh();
}

void BlockedView::refresh() {
    state_ = BlockedState::make(store_);
    sentence_->setText(qtext(state_.sentence));
    setAccessibleName(qtext(state_.sentence));
    // Refreshed from inside the button's own click (the action changes the
    // state at once), so the button is retitled or let go later, never deleted here.
    if (!state_.buttonTitle) {
        if (button_) {
            button_->hide();
            button_->deleteLater();
            // Cleared at once, although the object lives until its deferred deletion. A refresh()
            // before then builds a new button and does not retitle the one that is going.
            button_ = nullptr;
        }
        return;
    }
    const QString title = qtext(*state_.buttonTitle);
    if (button_) {
        // Keeping the same widget preserves it through its own click, and an equal title is not
        // set again.
        if (button_->title() != title) button_->setTitle(title);
        return;
    }
    // The callback passes the store, not the state_ of this moment, so a button that is retitled
    // later needs no new callback.
    button_ = new controls::BrandPrimaryButton(title, std::string("popover.blocked.action"), false, true,
                                               [this] { BlockedState::perform(store_); }, this);
    layout()->addWidget(button_);
}

}  // namespace korvix_ui::panel
