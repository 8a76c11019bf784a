/*
 * Builds the rows of a collapsible settings section once and afterwards only updates them. The
 * constructor creates the controls and wires their handlers to the store; refresh() reads the
 * store and its environment and writes settings, health values, button states and row visibility
 * into the widgets. What is shown is therefore as of the last refresh(), which runs at the end of
 * construction and whenever the disclosure is toggled. The button handlers call the store and do
 * not refresh the section themselves.
 */
#include "app/ui/general/advanced_section.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/feedback/feedback.h"
#include "app/core/general_pane/general_status.h"
#include "app/core/runtime/task.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/disclosure_button.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/info_button.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/pop_up_button.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/panes/restore_dock_row.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::general {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::settings::MinimapMode;
using theme::Theme;

// Made without a parent, like the other helpers' widgets here; the layout it is added to makes it
// a child of the widget it lays out.
controls::ThemedLabel* rowTitle(const QString& text) {
    return new controls::ThemedLabel(text, theme::Typeface::rowTitle(), Theme::ink());
}

controls::ThemedLabel* value() {
    auto* label = new controls::ThemedLabel(QString(), theme::Typeface::body(), Theme::inkMuted());
    // Trailing follows the layout direction, so values sit at the far edge in right-to-left
    // languages too.
    label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

// Two buttons side by side, 8 points apart.
QWidget* pair(QAbstractButton* first, QAbstractButton* second) {
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(first, 0, Qt::AlignVCenter);
    line->addWidget(second, 0, Qt::AlignVCenter);
    return holder;
}

// The title is a localization key and is translated; the object name is not, so a lookup by name
// works in every language.
controls::BorderedButton* button(const char* title, const char* name) {
    auto* b = new controls::BorderedButton(localized(title));
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Digits and separators follow the application's locale, not the C locale.
QString number(std::int64_t n) {
    return controls::applicationLocale().toString(qlonglong(n));
}

}  // namespace

// The check mark and the empty label are only a starting state; set() must be called before the
// row says anything true.
HealthValue::HealthValue(QWidget* parent) : QWidget(parent) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    icon_ = new controls::SymbolView("checkmark.circle.fill", Theme::inkMuted(), 14, QSize(16, 16), this);
    label_ = new controls::ThemedLabel(QString(), theme::Typeface::body(), Theme::inkMuted(), this);
    line->addWidget(icon_);
    line->addWidget(label_);
}

// Updates icon, colour and words together so that they cannot disagree. Symbol and caution are
// also kept as fields, since the icon and the colour are otherwise only drawn.
void HealthValue::set(const QString& text, const std::string& symbol, bool caution) {
    symbol_ = symbol;
    caution_ = caution;
    const auto& color = caution ? Theme::caution() : Theme::inkMuted();
    // The cast relies on the constructor, which puts a SymbolView in icon_; another widget type
    // there would make this undefined behaviour.
    static_cast<controls::SymbolView*>(icon_)->setSymbol(symbol, color);
    label_->setColor(color);
    label_->setText(text);
    // The accessible name carries the words alone, without the symbol or the caution colour, so
    // the text has to state the condition by itself.
    setAccessibleName(text);
}

QString HealthValue::text() const { return label_->text(); }

AdvancedSection::AdvancedSection(core::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("general.advanced"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    body_ = new controls::FormSection(QString(), this);
    column->addWidget(body_);
    disclosure_ = new controls::DisclosureButton(localized("Advanced"));
    disclosure_->setObjectName(QStringLiteral("general.advanced.disclosure"));
    disclosure_->setAccessibleName(localized("Advanced"));
    disclosure_->setFont(theme::Typeface::rowTitle().font());
    // refresh() uses rows that do not exist yet at this point, so nothing may toggle the
    // disclosure until the constructor is done.
    connect(disclosure_, &QAbstractButton::toggled, this, [this] { refresh(); });
    body_->addRow(disclosure_);

    // 1, 2: the two settings.
    restoreLastDesk_ = new controls::SettingToggle(
        "Restore my windows after a restart",
        "After you restart your Mac, Korvix puts windows back in their columns once their apps have opened. It never "
        "opens apps for you.",
        std::nullopt, store_.settings().restoreLastDesk, [this](bool on) {
            // The change goes to the store, which stays the source of truth: refresh() later sets
            // the switch from the stored value, not from the click.
            store_.updateSettings([on](core::settings::PersistedSettings& s) { s.restoreLastDesk = on; });
        });
    body_->addRow(controls::settingAnchor(restoreLastDesk_, "general.restore-last-desk"));
    // The menu carries each mode as an int tag, which the handler casts back unchecked. Each tag
    // must therefore be a MinimapMode value, and a mode without an entry here could not be picked.
    minimap_ = new controls::PopUpButton({{localized("Always"), int(MinimapMode::always)},
                                          {localized("While navigating"), int(MinimapMode::navigating)},
                                          {localized("Off"), int(MinimapMode::off)}},
                                         int(store_.settings().minimapMode), [this](int tag) {
                                             store_.updateSettings([tag](core::settings::PersistedSettings& s) {
                                                 s.minimapMode = MinimapMode(tag);
                                             });
                                         });
    minimap_->setAccessibleName(localized("Workspace minimap"));
    auto* minimapLabel = new controls::InfoLabel(
        localized("Workspace minimap"),
        localized("A small map of the strip at the edge of the screen that shows which window you are on and what is "
                  "either side."),
        std::nullopt);
    minimapLabel->setFont(theme::Typeface::rowTitle().font());
    body_->addRow(controls::settingAnchor(new controls::LabeledRow(minimapLabel, minimap_), "appearance.minimap"));

    // 3 to 8: health.
    accessibility_ = new HealthValue;
    body_->addRow(new controls::LabeledRow(rowTitle(localized("Accessibility")), accessibility_));
    engine_ = new HealthValue;
    body_->addRow(new controls::LabeledRow(rowTitle(localized("Window engine")), engine_));
    windows_ = value();
    body_->addRow(new controls::LabeledRow(rowTitle(localized("Managed windows")), windows_));
    displays_ = value();
    body_->addRow(new controls::LabeledRow(rowTitle(localized("Connected displays")), displays_));
    macOS_ = value();
    // A product name, so it is not passed through localization.
    body_->addRow(new controls::LabeledRow(rowTitle(QStringLiteral("macOS")), macOS_));
    conflicts_ = value();
    conflicts_->setWordWrap(true);
    // The row is kept as well as its label, because refresh() hides this one on its own when there
    // are no conflicts. The label wraps, as the text can name several apps.
    conflictsRow_ = body_->addRow(new controls::LabeledRow(rowTitle(localized("Other window managers are running")),
                                                           conflicts_));

    // 9 to 13: checks, recovery, the Dock, the log, diagnostics.
    checkLabel_ = rowTitle(QString());
    checkLabel_->setWordWrap(true);
    auto* check = button("Check This Mac", "general.check-mac");
    connect(check, &QPushButton::clicked, this, [this] { store_.refreshSetupFindings(); });
    checkMac_ = check;
    body_->addRow(controls::settingAnchor(new controls::LabeledRow(checkLabel_, check), "diagnostics.check-mac"));

    auto* pause = button("Pause and restore windows", "general.pause-restore");
    connect(pause, &QPushButton::clicked, this, [this] {
        // pauseAndRestore() returns work to be run, so it is spawned on the environment's executor
        // and the click returns without waiting for the result. The restart button works the same
        // way.
        core::runtime::spawn(*store_.environment().executor, store_.pauseAndRestore());
    });
    auto* restart = button("Restart engine", "general.restart-engine");
    connect(restart, &QPushButton::clicked, this, [this] {
        core::runtime::spawn(*store_.environment().executor, store_.enable(false));
    });
    pause_ = pause;
    restart_ = restart;
    body_->addRow(controls::settingAnchor(new controls::LabeledRow(rowTitle(localized("Recovery")), pair(pause, restart)),
                                          "diagnostics.restart"));

    body_->addRow(new panes::RestoreDockRow(store_));

    auto* reveal = button("Reveal log in Finder", "general.reveal-log");
    connect(reveal, &QPushButton::clicked, this, [this] { store_.revealEngineLog(); });
    revealLog_ = reveal;
    body_->addRow(controls::settingAnchor(new controls::LabeledRow(rowTitle(localized("Engine log")), reveal),
                                          "diagnostics.log"));

    auto* copy = button("Copy Diagnostics", "general.copy-diagnostics");
    connect(copy, &QPushButton::clicked, this, [this] { store_.copyDiagnostics(); });
    auto* exportButton = button("Export diagnostics\u2026", "general.export-diagnostics");
    connect(exportButton, &QPushButton::clicked, this, [this] { store_.exportDiagnostics(); });
    copy_ = copy;
    export_ = exportButton;
    body_->addRow(controls::settingAnchor(new controls::LabeledRow(rowTitle(localized("Diagnostics")), pair(copy, exportButton)),
                                          "diagnostics.export"));

    // refresh() dereferences the section's footer, so the footer is set before the first call.
    body_->setFooter(localized("Diagnostic exports include app and macOS versions, permission status, and counts. They "
                               "exclude window titles, document contents, account details, and device identifiers."));
    refresh();
}

// The disclosure's checked state is the only record of being open; there is no second flag to keep
// in step.
bool AdvancedSection::isOpen() const { return disclosure_->isChecked(); }

// A real change emits toggled and so runs refresh(). Setting the state it already has emits
// nothing and refreshes nothing.
void AdvancedSection::setOpen(bool open) { disclosure_->setChecked(open); }

QWidget* AdvancedSection::footer() const { return body_->footer(); }

// Lists the rows currently on offer, in the card's child order and without the disclosure. It
// reads back what refresh() decided, so it is only as current as the last refresh.
std::vector<QWidget*> AdvancedSection::shownRows() const {
    std::vector<QWidget*> rows;
    for (QObject* child : body_->card()->children()) {
        auto* row = qobject_cast<QWidget*>(child);
        // The card's children include objects that are not widgets, such as its layout, for which
        // the cast gives null. isHidden() looks at the row's own state, so rows count as shown
        // even while the section or its window is not on screen; isVisible() would leave them all
        // out. The anchor highlight is a child of the card but not a row.
        if (!row || row == disclosure_ || row->isHidden() || row->objectName() == QLatin1String("korvix.anchorHighlight"))
            continue;
        rows.push_back(row);
    }
    return rows;
}

// Values are updated even while the section is closed, so opening it shows no stale text. The
// wording and the rules for enabling buttons come from general_pane functions; this method only
// passes them store state and displays the answers.
void AdvancedSection::refresh() {
    const bool open = isOpen();
    const auto& live = store_.live();
    const auto& s = store_.settings();
    restoreLastDesk_->setOn(s.restoreLastDesk);
    minimap_->setSelection(int(s.minimapMode));
    const auto access = core::general_pane::accessibilityHealth(store_.trust().hostTrusted);
    accessibility_->set(QString::fromStdString(access.text), access.symbol, access.caution);
    const auto engine = core::general_pane::engineHealth(live.connected(), live.running());
    engine_->set(QString::fromStdString(engine.text), engine.symbol, engine.caution);
    windows_->setText(number(live.windowCount()));
    displays_->setText(number(std::int64_t(store_.environment().screens().size())));
    const auto os = store_.environment().operatingSystemVersion();
    macOS_->setText(QString::fromStdString(core::feedback::DiagnosticsReport::plainVersion(os.major, os.minor, os.patch)));
    // This text does double duty: it fills the row and, when empty, hides it below.
    const std::string rivals = core::general_pane::conflictsText(store_.conflicts());
    conflicts_->setText(QString::fromStdString(rivals));
    checkLabel_->setText(QString::fromStdString(core::general_pane::macCheckLabel(!store_.setupFindings().empty())));
    // Pausing depends only on the connection, while restarting depends on the operations in
    // progress and on whether the engine runs, so one button can be off while the other is on.
    pause_->setEnabled(core::general_pane::canPauseAndRestore(live.connected()));
    restart_->setEnabled(core::general_pane::canRestartEngine(store_.busyOperations(), live.running()));

    for (QObject* child : body_->card()->children()) {
        auto* row = qobject_cast<QWidget*>(child);
        // The disclosure must stay visible or a closed section could not be opened again. The
        // highlight is skipped because showing every child would also bring it up.
        if (!row || row == disclosure_ || row->objectName() == QLatin1String("korvix.anchorHighlight")) continue;
        // When closed, every row is hidden. When open, every row shows except the conflicts row,
        // which also needs some text: with no rivals it stays hidden, with one or more it appears.
        row->setVisible(open && (row != conflictsRow_ || !rivals.empty()));
    }
    body_->footer()->setVisible(open);
}

}  // namespace korvix_ui::general
