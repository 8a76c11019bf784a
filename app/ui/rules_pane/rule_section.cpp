/*
 * Builds the form once and then keeps it in step with the store. A control's handler passes a
 * small change to edit(), which asks RuleEdits for a changed configuration, hands that to the
 * store and calls refresh() to copy the stored rule back into the controls. The rule itself is not
 * kept here: rule() looks it up by id each time, so it may be gone at any call. Writing to the
 * controls must not start another edit, which is why the toggles listen to clicked and the sliders
 * are set with their signals blocked.
 */
#include "app/ui/rules_pane/rule_section.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "app/core/controls/percent.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/rules_pane/rule_edits.h"
#include "app/core/store/app_store.h"
#include "app/core/text/text.h"
#include "app/core/workspaces/workspace_names.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/disclosure_button.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/info_button.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/pop_up_button.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/panes/pane_rows.h"
#include "app/ui/rules_pane/rule_pattern_editor.h"
#include "app/ui/rules_pane/rule_row.h"

namespace korvix_ui::rules_pane {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::rules_pane::RuleEdits;
using core::settings::WindowRule;
using panes::infoTitle;
using panes::namedToggle;
using panes::rowTitle;
using theme::Theme;

// A stored fraction of 0.65 sits at slider value 650, and one step is 0.001.
constexpr int sliderSteps = 1000;  // per unit: the sliders are continuous

// Wraps the text in Unicode direction isolates, so a right-to-left name cannot reorder what stands
// around it.
QString isolated(const std::string& text) { return QString::fromStdString(core::text::isolated(text)); }

// The range runs from 100 to 1000, a fraction of 0.1 to 1.0. QSlider clamps to it, so a smaller
// stored fraction shows at the left end. Setting the range moves the value from 0 to 100; callers
// connect valueChanged afterwards, so that move is not taken for an edit.
QSlider* fractionSlider(const QString& name) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(sliderSteps / 10, sliderSteps);
    slider->setAccessibleName(name);
    slider->setMinimumWidth(160);
    return slider;
}

// The fixed width keeps the slider beside it from shifting as the text grows, say from 65% to
// 100%.
controls::ThemedLabel* valueBox(int width) {
    auto* label = new controls::ThemedLabel(QString(), theme::Typeface::key(), Theme::inkMuted());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedWidth(width);
    return label;
}

// The layout makes the new row the parent of the items, so they are deleted with it.
QWidget* line(std::initializer_list<QWidget*> items, int spacing = 8) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* item : items) layout->addWidget(item, 0, Qt::AlignVCenter);
    return row;
}

// Installs the layout on the owner, which must not have one yet.
QVBoxLayout* stack(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Without the blocker setValue would emit valueChanged, and showing a stored value would write it
// again. Rounding matters because a product that lands just under a whole number would otherwise
// lose a step.
void setSlider(QSlider* slider, double fraction) {
    const QSignalBlocker quiet(slider);
    slider->setValue(int(std::lround(fraction * sliderSteps)));
}

}  // namespace

RuleSection::RuleSection(core::store::AppStore& store, core::ids::Uuid ruleID, ScreenList screens, QWidget* parent)
    : QWidget(parent), store_(store), ruleID_(ruleID), screens_(std::move(screens)) {
    const int rowSpacing = 2 * controls::FormSection::rowPaddingV;
    auto* column = stack(this, rowSpacing);
    const WindowRule* found = rule();
    // A rule that is already gone gives an empty identifier; the form is still built, and
    // refresh() at the end leaves it unfilled.
    const std::string bundle = found ? found->bundleIdentifier : std::string();

    // The header: icon, name, and the identifier the user can select.
    auto* header = new QWidget;
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 0, 0, 8);
    headerLine->setSpacing(12);
    // An application without an entry gets no icon, and the names then start at the left edge.
    if (!design::AppIcons::entry(bundle).miss())
        headerLine->addWidget(new design::AppIconView(bundle, "app", 36), 0, Qt::AlignVCenter);
    auto* names = new QWidget;
    auto* nameLines = stack(names, 2);
    title_ = new controls::ThemedLabel(isolated(design::applicationName(bundle).toStdString()), {theme::TextStyle::title3, QFont::DemiBold},
                                       Theme::ink());
    nameLines->addWidget(title_);
    bundle_ = new controls::ThemedLabel(QString::fromStdString(bundle), theme::Typeface::footnote(), Theme::inkMuted());
    bundle_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    nameLines->addWidget(bundle_);
    headerLine->addWidget(names, 1, Qt::AlignVCenter);
    column->addWidget(header);

    floating_ = namedToggle("Keep floating");
    // clicked comes from a click and not from setChecked(), so refresh() can set the toggle
    // without coming back here.
    connect(floating_, &QAbstractButton::clicked, this,
            [this](bool on) { edit([on](WindowRule& r) { RuleEdits::setFloating(r, on); }); });
    column->addWidget(new controls::LabeledRow(
        infoTitle("Keep floating",
                  "The app\u2019s windows stay out of the strip and keep the size and place you give them, like "
                  "windows without Korvix.",
                  core::diagrams::InfoDiagram::floating),
        floating_));

    background_ = namedToggle("Open in the background");
    connect(background_, &QAbstractButton::clicked, this,
            [this](bool on) { edit([on](WindowRule& r) { RuleEdits::setOpensInBackground(r, on); }); });
    column->addWidget(new controls::LabeledRow(
        infoTitle("Open in the background",
                  "A new window from this app joins the strip without taking focus, so you keep working where you are.",
                  core::diagrams::InfoDiagram::background),
        background_));

    // The attached screens at the time the section is built, after "App default".
    std::vector<controls::PopUpButton::Option> displays{{localized("App default"), 0, false}};
    // Calling an empty std::function throws, so a missing screen source is read as no screens.
    for (const auto& screen : screens_ ? screens_() : std::vector<core::ports::Screen>{}) {
        // Zero already means "App default" in the handler below, so a screen with that id could
        // not be told apart from it.
        if (screen.displayID == 0) continue;
        displayChoices_.push_back(screen.displayID);
        // The id was pushed just before, so the tag is its index plus one: the first screen gets
        // tag 1 and leaves 0 to "App default".
        displays.push_back({isolated(screen.localizedName), int(displayChoices_.size()), false});
    }
    display_ = new controls::PopUpButton(std::move(displays), 0, [this](int tag) {
        // Undoes that offset: tag 2 reads displayChoices_[1]. Any tag outside the list becomes 0,
        // which clears the stored display.
        const std::uint32_t id = tag > 0 && std::size_t(tag) <= displayChoices_.size() ? displayChoices_[std::size_t(tag) - 1] : 0;
        edit([id](WindowRule& r) { RuleEdits::setDisplay(r, id); });
    });
    display_->setAccessibleName(localized("Preferred display"));
    column->addWidget(new controls::LabeledRow(rowTitle("Preferred display"), display_));

    std::vector<controls::PopUpButton::Option> workspaces{{localized("App default"), 0, false}};
    const auto named = core::workspaces::WorkspaceNames::byNumber(store_.settings().workspaceNames);
    // Here the tag is the workspace number itself, with 0 for none. The names are read once, so a
    // later renaming does not reach this list.
    for (std::int64_t n = 1; n <= 9; ++n)
        workspaces.push_back({QString::fromStdString(core::workspaces::WorkspaceNames::label(n, named)), int(n), false});
    workspace_ = new controls::PopUpButton(std::move(workspaces), 0, [this](int n) {
        edit([n](WindowRule& r) { RuleEdits::setWorkspace(r, n); });
    });
    workspace_->setAccessibleName(localized("Open on workspace"));
    workspaceRow_ = new controls::LabeledRow(rowTitle("Open on workspace"), workspace_);
    column->addWidget(workspaceRow_);

    std::vector<controls::PopUpButton::Option> placements;
    const auto& presets = RuleEdits::placements();
    // The tag is the index in RuleEdits::placements(), so the handler and refresh() depend on that
    // list keeping its order.
    for (std::size_t i = 0; i < presets.size(); ++i) placements.push_back({localized(presets[i].title), int(i), false});
    placement_ = new controls::PopUpButton(std::move(placements), 0, [this](int tag) {
        const auto& all = RuleEdits::placements();
        if (tag < 0 || std::size_t(tag) >= all.size()) return;
        const std::string grid(all[std::size_t(tag)].grid);
        edit([grid](WindowRule& r) { RuleEdits::setPlacement(r, grid); });
    });
    placement_->setAccessibleName(localized("Initial placement"));
    placementRow_ = new controls::LabeledRow(rowTitle("Initial placement"), placement_);
    column->addWidget(placementRow_);

    sizeRows_ = new QWidget;
    auto* sizeColumn = stack(sizeRows_, rowSpacing);
    size_ = fractionSlider(localized("Preferred size"));
    sizeText_ = valueBox(44);
    // Fires at each step of a drag, so the rule is written while the handle moves. The stored
    // value may differ from the one sent: 625 is stored as 0.65, and refresh() then puts the
    // handle at 650. The cast to double is needed, as 625 / 1000 in integers is 0.
    connect(size_, &QSlider::valueChanged, this, [this](int at) {
        edit([at](WindowRule& r) { RuleEdits::setPreferredWidth(r, double(at) / sliderSteps); });
    });
    sizeColumn->addWidget(new controls::LabeledRow(rowTitle("Preferred size"), line({size_, sizeText_})));
    fixed_ = namedToggle("Place at a fixed position");
    connect(fixed_, &QAbstractButton::clicked, this,
            [this](bool on) { edit([on](WindowRule& r) { RuleEdits::setFixedPosition(r, on); }); });
    sizeColumn->addWidget(new controls::LabeledRow(rowTitle("Place at a fixed position"), fixed_));
    positionText_ = new controls::ThemedLabel(QString(), theme::Typeface::key(), Theme::ink());
    down_ = new controls::BorderedButton(QStringLiteral("\u2212"), nullptr, controls::BorderedButton::Size::small);
    down_->setAccessibleName(localized("Decrement"));
    up_ = new controls::BorderedButton(QStringLiteral("+"), nullptr, controls::BorderedButton::Size::small);
    up_->setAccessibleName(localized("Increment"));
    // The stored index counts from 0 and the position from 1. At index 0 a step of 1 gives
    // position 0 + 1 + 1 = 2, and a step of -1 gives 0, which is refused. A rule without an index
    // has no position to step from.
    const auto step = [this](std::int64_t by) {
        const WindowRule* current = rule();
        if (!current || !current->index) return;
        const std::int64_t position = *current->index + 1 + by;
        if (position < 1 || position > RuleEdits::lastPosition) return;
        edit([position](WindowRule& r) { RuleEdits::setPosition(r, position); });
    };
    connect(down_, &QAbstractButton::clicked, this, [step] { step(-1); });
    connect(up_, &QAbstractButton::clicked, this, [step] { step(1); });
    positionRow_ = new controls::LabeledRow(positionText_, line({down_, up_}, 4));
    sizeColumn->addWidget(positionRow_);
    column->addWidget(sizeRows_);

    advanced_ = new controls::DisclosureButton(localized("Advanced matching"));
    advanced_->setObjectName(QStringLiteral("rules.advanced"));
    advanced_->setFont(theme::Typeface::rowTitle().font());
    column->addWidget(advanced_);
    advancedRows_ = new QWidget;
    auto* advancedColumn = stack(advancedRows_, rowSpacing);
    // Replaces the zero margins set by stack() to indent the group under its disclosure button.
    advancedColumn->setContentsMargins(20, 0, 0, 0);
    pattern_ = new RulePatternEditor(
        [this]() -> std::optional<std::string> {
            // The rule is looked up at each call, so the editor reads the stored pattern of the
            // moment; a rule that is gone reads as one without a pattern.
            const WindowRule* current = rule();
            return current ? current->titleRegex : std::nullopt;
        },
        [this](const std::string& text) { edit([text](WindowRule& r) { RuleEdits::setTitlePattern(r, text); }); });
    advancedColumn->addWidget(pattern_);
    heightRows_ = new QWidget;
    auto* heightColumn = stack(heightRows_, rowSpacing);
    heightOn_ = namedToggle("Set initial height");
    connect(heightOn_, &QAbstractButton::clicked, this,
            [this](bool on) { edit([on](WindowRule& r) { RuleEdits::setInitialHeight(r, on); }); });
    heightColumn->addWidget(new controls::LabeledRow(rowTitle("Set initial height"), heightOn_));
    height_ = fractionSlider(localized("Set initial height"));
    heightText_ = valueBox(40);
    connect(height_, &QSlider::valueChanged, this, [this](int at) {
        edit([at](WindowRule& r) { RuleEdits::setHeight(r, double(at) / sliderSteps); });
    });
    heightSliderRow_ = line({height_, heightText_});
    // The cast holds because line() gives its row a QHBoxLayout. The stretch in front pushes the
    // slider and its value to the right.
    static_cast<QHBoxLayout*>(heightSliderRow_->layout())->insertStretch(0, 1);
    heightColumn->addWidget(heightSliderRow_);
    advancedColumn->addWidget(heightRows_);
    column->addWidget(advancedRows_);
    // toggled reports changes and not the starting state, so the closed group has to be hidden by
    // hand. refresh() leaves this visibility alone, so an edit does not close the group.
    advancedRows_->setVisible(false);
    connect(advanced_, &QAbstractButton::toggled, this, [this](bool open) { advancedRows_->setVisible(open); });
    // Has to come last, since refresh() uses controls made throughout the constructor.
    refresh();
}

// The result points into the store's configuration and is null when no rule has the id. Look it up
// again after an update rather than keeping it.
const WindowRule* RuleSection::rule() const { return RuleEdits::find(store_.settings().configuration, ruleID_); }

bool RuleSection::advancedOpen() const { return advanced_->isChecked(); }

// Needs the refresh even when nothing is sent: a clicked toggle has flipped, and a dragged slider
// has moved, before the handler runs.
void RuleSection::edit(const std::function<void(WindowRule&)>& change) {
    if (auto next = RuleEdits::editing(store_.settings().configuration, ruleID_, change))
        store_.updateConfiguration(*next);
    // Refused or not: the controls show what is stored.
    refresh();
}

bool RuleSection::refresh() {
    const WindowRule* found = rule();
    // The controls keep their last contents here; the caller learns from the result that they no
    // longer stand for a rule.
    if (!found) return false;
    // A copy, so the rest of the method works on one state of the rule.
    const WindowRule r = *found;
    floating_->setChecked(r.floating);
    // An unset value and a stored false both show as off.
    background_->setChecked(r.dontFocus.value_or(false));

    // With choices {1, 7} a stored 7 gives tag 2; no stored display gives 0.
    int displayTag = 0;
    if (r.displayId) {
        displayTag = -1;  // a display not attached now matches no choice
        for (std::size_t i = 0; i < displayChoices_.size(); ++i)
            if (displayChoices_[i] == *r.displayId) displayTag = int(i) + 1;
    }
    display_->setSelection(displayTag);

    // Floating decides which rows show. Hiding a row does not clear its value, so a workspace
    // chosen earlier is still stored.
    workspaceRow_->setVisible(!r.floating);
    workspace_->setSelection(int(r.workspace.value_or(0)));
    placementRow_->setVisible(r.floating);
    // Stays -1 when the stored grid equals none of the presets, so no placement is claimed for it.
    // An unset grid is compared as empty text.
    int placementTag = -1;
    const auto& presets = RuleEdits::placements();
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i].grid == r.grid.value_or(std::string())) placementTag = int(i);
    placement_->setSelection(placementTag);

    sizeRows_->setVisible(!r.floating);
    setSlider(size_, r.preferredWidth);
    // The same text goes to the label, to the accessible description and to a property; keep the
    // three together.
    const QString width = QString::fromStdString(core::controls::Percent::text(r.preferredWidth));
    sizeText_->setText(width);
    size_->setAccessibleDescription(width);
    size_->setProperty("korvix.value", width);
    fixed_->setChecked(r.index.has_value());
    positionRow_->setVisible(r.index.has_value());
    // Without an index the row is hidden, so its old text and button states can stay.
    if (r.index) {
        positionText_->setText(QString::fromStdString(
            core::localization::formatCount(core::localization::L("Position %d"), *r.index + 1)));
        down_->setEnabled(*r.index > 0);
        // Uses the same limit as the step handler: the button goes off once the current position,
        // index + 1, reaches lastPosition.
        up_->setEnabled(*r.index + 1 < RuleEdits::lastPosition);
    }

    heightRows_->setVisible(r.floating);
    heightOn_->setChecked(r.heightRatio.has_value());
    heightSliderRow_->setVisible(r.heightRatio.has_value());
    // With no stored height the slider keeps its old value, out of sight.
    if (r.heightRatio) {
        setSlider(height_, *r.heightRatio);
        const QString text = QString::fromStdString(RuleEdits::heightText(*r.heightRatio));
        heightText_->setText(text);
        height_->setAccessibleDescription(text);
        height_->setProperty("korvix.value", text);
    }
    return true;
}

}  // namespace korvix_ui::rules_pane
