/*
 * Builds one collapsible group of layout controls per screen and keeps the groups in step with the
 * store. A user's choice is written to the store first, and refresh then reads the configuration
 * back into the controls, so they show what was kept rather than what was clicked. DisplaysSection
 * owns the list of groups: rebuild replaces them when the screens differ, while refresh and reveal
 * are passed on to each group. The Space controls also depend on the engine's live state, which is
 * read afresh on each refresh.
 */
#include "app/ui/layout_pane/display_rows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/core/layout_pane/display_choices.h"
#include "app/core/localization/localizer.h"
#include "app/core/store/app_store.h"
#include "app/core/store/config_binding.h"
#include "app/core/text/text.h"
#include "app/ui/controls/disclosure_button.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/pop_up_button.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/layout_picker/workspace_layout_picker.h"
#include "app/ui/panes/pane_rows.h"

namespace korvix_ui::layout_pane {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::layout_pane::AxisChoice;
using core::layout_pane::DisplayChoices;
using core::settings::AppConfiguration;
using core::settings::LayoutMode;
using theme::Theme;

// Outside text: isolated so a right-to-left name keeps its place.
QString plain(const std::string& text) { return QString::fromStdString(core::text::isolated(text)); }

// The tags are AxisChoice values cast to int, which the callbacks cast back. Just the title of the
// inherit entry differs between the two menus.
std::vector<controls::PopUpButton::Option> axisOptions(const char* inheritTitle) {
    return {{localized(inheritTitle), int(AxisChoice::inherit), false},
            {localized("Horizontal"), int(AxisChoice::horizontal), false},
            {localized("Vertical"), int(AxisChoice::vertical), false}};
}

}  // namespace

// All the controls are made before the closing refresh, because refresh touches them without null
// checks. The Space picker is the exception: refresh creates it once a Space is known.
DisplayRows::DisplayRows(core::store::AppStore& store, core::ports::Screen screen, bool first, ScreenList screens,
                         QWidget* parent)
    : QWidget(parent), store_(store), screen_(std::move(screen)), first_(first), screens_(std::move(screens)) {
    const std::int64_t id = screen_.displayID;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2 * controls::FormSection::rowPaddingV);

    auto* header = new QWidget;
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    disclosure_ = new controls::DisclosureButton(QString());
    disclosure_->setAccessibleName(plain(screen_.localizedName));
    line->addWidget(disclosure_, 0, Qt::AlignVCenter);
    line->addWidget(new controls::SymbolView("display", Theme::inkMuted(), 16, QSize(20, 20)), 0, Qt::AlignVCenter);
    auto* names = new QWidget;
    auto* lines = new QVBoxLayout(names);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    lines->addWidget(new controls::ThemedLabel(plain(screen_.localizedName), theme::Typeface::rowTitle(), Theme::ink()));
    lines->addWidget(new controls::ThemedLabel(
        QString::fromStdString(DisplayChoices::sizeText(screen_.frame.width, screen_.frame.height)),
        theme::Typeface::detail(), Theme::inkMuted()));
    line->addWidget(names, 1, Qt::AlignVCenter);
    managed_ = new controls::Toggle;
    managed_->setAccessibleName(localized("Manage this display") + QStringLiteral(": ") + plain(screen_.localizedName));
    // Listening to clicked rather than toggled matters: refresh calls setChecked, which emits
    // toggled but not clicked, so showing the stored value does not write it again.
    connect(managed_, &QAbstractButton::clicked, this, [this](bool on) { setManaged(on); });
    line->addWidget(managed_, 0, Qt::AlignVCenter);
    column->addWidget(controls::settingAnchor(header, DisplayChoices::anchor("displays.enabled", first_, id)));

    content_ = new QWidget;
    auto* rows = new QVBoxLayout(content_);
    rows->setContentsMargins(28, 0, 0, 0);
    rows->setSpacing(2 * controls::FormSection::rowPaddingV);
    displayPicker_ = new layout_picker::WorkspaceLayoutPicker(store_, id, std::nullopt, false);
    rows->addWidget(displayPicker_);
    // The selection given here is a placeholder that refresh replaces with the stored choice.
    orientation_ = new controls::PopUpButton(axisOptions("Default"), 0, [this](int tag) {
        const std::string key = DisplayChoices::key(screen_.displayID);
        core::store::editConfiguration(store_, [&](AppConfiguration& c) {
            DisplayChoices::choose(c.displayAxes, key, AxisChoice(tag));
        });
        refresh();
    });
    orientation_->setAccessibleName(localized("Orientation"));
    orientationRow_ = controls::settingAnchor(new controls::LabeledRow(panes::rowTitle("Orientation"), orientation_),
                                              DisplayChoices::anchor("displays.orientation", first_, id));
    rows->addWidget(orientationRow_);
    spaceHeading_ = panes::rowTitle("Layout for this Space");
    rows->addWidget(spaceHeading_);
    spaceDirection_ = new controls::PopUpButton(axisOptions("Same as display"), 0, [this](int tag) {
        // The Space is looked up when the choice is made, because the screen may have moved to
        // another Space since the menu was built. With no Space known, nothing is written and
        // refresh puts the menu back in step.
        const auto space = shownSpace();
        if (space) {
            const std::string key = DisplayChoices::spaceKey(screen_.displayID, *space);
            core::store::editConfiguration(store_, [&](AppConfiguration& c) {
                DisplayChoices::choose(c.workspaceAxes, key, AxisChoice(tag));
            });
        }
        refresh();
    });
    spaceDirection_->setAccessibleName(localized("Direction for this Space"));
    spaceDirectionRow_ = controls::settingAnchor(
        new controls::LabeledRow(panes::rowTitle("Direction for this Space"), spaceDirection_),
        DisplayChoices::anchor("displays.space", first_, id));
    rows->addWidget(spaceDirectionRow_);
    column->addWidget(content_);
    // Here toggled is the right signal, since setExpanded opens the group through setChecked and
    // the content has to follow that as well as a click.
    connect(disclosure_, &QAbstractButton::toggled, this, [this](bool open) { content_->setVisible(open); });
    // No toggled signal comes for the starting state, so the content is hidden by hand.
    content_->setVisible(false);
    refresh();
}

// Empty when the engine has no state or no entry for this screen; callers then leave out the Space
// controls.
std::optional<std::int64_t> DisplayRows::shownSpace() const {
    const auto& state = store_.live().state();
    const auto* entry = DisplayChoices::engineEntry(state ? &*state : nullptr, screen_.displayID);
    if (!entry) return std::nullopt;
    return entry->spaceId;
}

void DisplayRows::setManaged(bool on) {
    std::vector<std::int64_t> connected;
    for (const auto& screen : screens_ ? screens_() : std::vector<core::ports::Screen>{})
        connected.push_back(screen.displayID);
    // Three outcomes follow: no configuration means the change is refused and a notice is set, an
    // equal one means there is nothing to write, and a different one is stored.
    const auto next = DisplayChoices::managing(store_.settings().configuration, screen_.displayID, on, connected);
    if (!next)
        store_.setNotice(core::localization::L(DisplayChoices::lastDisplayNotice));
    else if (*next != store_.settings().configuration)
        store_.updateConfiguration(*next);
    // The click has already flipped the switch, so after a refusal this is what turns it back.
    refresh();
}

void DisplayRows::refresh() {
    const AppConfiguration& c = store_.settings().configuration;
    const std::int64_t id = screen_.displayID;
    managed_->setChecked(DisplayChoices::managed(c, id));
    orientation_->setSelection(int(DisplayChoices::axisChoice(c.displayAxes, DisplayChoices::key(id))));
    // The row depends on this screen's own layout policy, so one screen can show it while another
    // does not.
    orientationRow_->setVisible(c.layoutPolicy(id).mode == LayoutMode::strip);

    const auto space = shownSpace();
    spaceHeading_->setVisible(space.has_value());
    // The picker is made once and then re-scoped. If Space 5 is shown first, it is created for 5;
    // moving to 7 calls setScope; losing the Space just hides it, and coming back to 7 shows it
    // again with no further work.
    if (space && (!spacePicker_ || spacePickerSpace_ != space)) {
        if (!spacePicker_) {
            spacePicker_ = new layout_picker::WorkspaceLayoutPicker(store_, id, space, false);
            auto* rows = static_cast<QVBoxLayout*>(content_->layout());
            // The heading sits at index 2, after the display picker and the orientation row, so
            // the picker goes in at 3 and pushes the direction row to 4.
            rows->insertWidget(rows->indexOf(spaceHeading_) + 1, spacePicker_);
        } else {
            spacePicker_->setScope(id, space);
        }
        spacePickerSpace_ = space;
    }
    if (spacePicker_) spacePicker_->setVisible(space.has_value());
    if (space) {
        const std::string key = DisplayChoices::spaceKey(id, *space);
        spaceDirection_->setSelection(int(DisplayChoices::axisChoice(c.workspaceAxes, key)));
        // The policy is asked for the display and the Space together, so this row can be shown
        // while the display's orientation row is hidden, and the other way round.
        spaceDirectionRow_->setVisible(c.layoutPolicy(id, *space).mode == LayoutMode::strip);
    } else {
        spaceDirectionRow_->setVisible(false);
    }
}

void DisplayRows::reveal(const std::optional<std::string>& highlighted) {
    if (DisplayChoices::revealOpens(first_, highlighted)) setExpanded(true);
}

bool DisplayRows::expanded() const { return disclosure_->isChecked(); }

void DisplayRows::setExpanded(bool open) { disclosure_->setChecked(open); }

// Rows are made by rebuild, which needs section_ to exist already.
DisplaysSection::DisplaysSection(core::store::AppStore& store, ScreenList screens, QWidget* parent)
    : QWidget(parent), store_(store), screens_(std::move(screens)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    section_ = new controls::FormSection(localized("Displays"), this);
    section_->setFooter(
        localized("Each display keeps its own orientation. Native fullscreen windows stay under macOS control."));
    column->addWidget(section_);
    rebuild();
}

void DisplaysSection::rebuild() {
    const auto listed = DisplayChoices::listed(screens_ ? screens_() : std::vector<core::ports::Screen>{});
    // The check for existing rows matters when no screen is listed at the start: the empty list
    // equals the empty shown_, yet the code must go on to hide the section.
    if (listed == shown_ && !rows_.empty()) {
        refresh();
        return;
    }
    std::vector<bool> open;
    for (DisplayRows* row : rows_) {
        open.push_back(row->expanded());
        // Deletion waits for the event loop, so the old row is hidden now to keep it from showing
        // beside its replacement. Waiting also lets a rebuild started from a row's own signal
        // finish.
        row->hide();
        row->deleteLater();
    }
    // The old pointers are dropped before the event loop deletes the rows, so refresh and reveal
    // cannot reach a dead one.
    rows_.clear();
    shown_ = listed;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // Open states are matched by index: with {open, closed} before and three screens now, the
        // first opens and the other two stay closed. The state of a position that disappears is
        // lost.
        auto* row = new DisplayRows(store_, listed[i], i == 0, screens_);
        // A row keeps the open state of its position.
        if (i < open.size()) row->setExpanded(open[i]);
        section_->addRow(row);
        rows_.push_back(row);
    }
    // With a single screen its row is still built, and just the section around it is hidden.
    setVisible(listed.size() >= 2);
}

void DisplaysSection::refresh() {
    for (DisplayRows* row : rows_) row->refresh();
}

void DisplaysSection::reveal(const std::optional<std::string>& highlighted) {
    for (DisplayRows* row : rows_) row->reveal(highlighted);
}

}  // namespace korvix_ui::layout_pane
