/*
 * Builds the settings window's content, a searchable sidebar beside one pane with a banner strip
 * above it, and keeps it in step with the store. Controls write to the store or its navigation;
 * the change signals come back to storeChanged and navigationChanged, which call refresh methods
 * that compare the store with what is on screen. Those methods therefore have to bear repeated
 * calls, and a write made inside a handler may re-enter it. Sheets take the same path:
 * refreshAlert and refreshSheets create or drop them, and presentSheet holds them back until the
 * window shows.
 */
#include "app/ui/controls/bordered_button.h"
#include "app/ui/settings/settings_shell.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/core/coding/enum_words.h"
#include "app/core/localization/app_languages.h"
#include "app/core/localization/localizer.h"
#include "app/ui/controls/localized.h"
#include "app/core/settings_index/settings_index.h"
#include "app/core/settings_window/settings_shell_model.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/banner_view.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/desktop/window_record.h"
#include "app/ui/general/general_pane.h"
#include "app/ui/layout_pane/layout_pane.h"
#include "app/ui/rules_pane/rules_pane.h"
#include "app/ui/motion/motion.h"
#include "app/ui/profiles/profiles_pane.h"
#include "app/ui/settings/settings_sheets.h"
#include "app/ui/settings/settings_sidebar.h"
#include "app/ui/sheets/message_box_text.h"
#include "app/ui/shortcuts/shortcuts_pane.h"
#include "app/ui/theme/action_text.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::settings {

namespace {

using controls::localized;

namespace core = korvix_app;
using core::engine_link::StatusBanner;
using core::localization::L;
using core::settings_index::SettingsIndex;
using core::settings_index::SettingsSectionID;
using core::store::StoreField;
using theme::Appearance;
using theme::Theme;
using Section = SettingsSectionID;

constexpr auto highlightDelay = core::runtime::seconds(0.1);
// Counted from the moment the scroll callback runs, so a highlight lasts about 0.1 + 1.8 = 1.9 s
// from startHighlight.
constexpr auto highlightHold = core::runtime::seconds(1.8);
constexpr auto noticeLife = core::runtime::seconds(6);

std::string localize(std::string_view key) { return L(key); }

// A surface painted in one theme colour.
class Surface final : public QWidget {
public:
    Surface(const theme::DynamicColor& color, QWidget* parent) : QWidget(parent), color_(color) {}

protected:
    // The colour is resolved at each paint, so after a change of appearance a repaint is enough.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), color_.resolve(Appearance::current()));
    }

private:
    theme::DynamicColor color_;
};

// The small indeterminate "Saving…" mark.
class SavingIndicator final : public QWidget {
public:
    explicit SavingIndicator(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("settings.saving"));
        setAccessibleName(QString::fromStdString(L("Saving…")));
        // A 16-point mark with 8 points of room on each side, 32 in all. The ring below starts at
        // 8.75 and is 14.5 wide, so its centre lies at 8.75 + 7.25 = 16, the middle.
        setFixedSize(16 + 2 * 8, 16 + 2 * 8);
        // The mark lies over the pane's top right corner and would otherwise take clicks meant for
        // what is under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF ring(8.75, 8.75, 14.5, 14.5);
        QColor track = Theme::inkFaint().resolve(Appearance::current());
        painter.setPen(QPen(track, 2));
        painter.drawEllipse(ring);
        painter.setPen(QPen(Theme::inkMuted().resolve(Appearance::current()), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree from three o'clock, counterclockwise when
        // positive: this one starts at twelve and runs 110 degrees clockwise.
        painter.drawArc(ring, 90 * 16, -110 * 16);
    }
};

// The sidebar's search field: Escape clears it, as a search field does on a Mac.
class SearchField final : public QLineEdit {
public:
    explicit SearchField(QWidget* parent) : QLineEdit(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // In an empty field Escape goes on to QLineEdit instead of being used up here. clear()
        // emits textChanged, which carries the empty search to the store.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !text().isEmpty()) {
            clear();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// An empty page for a section whose pane is not part of this build's window.
QWidget* emptyPane(Section section) {
    // The word is looked up by the section's numeric value, so the word table must keep the order
    // of the enum.
    auto* page = new controls::FormPage;
    page->setObjectName(QString::fromStdString(
        "settings.pane." + std::string(core::coding::EnumWords<Section>::words[std::size_t(section)])));
    return page;
}

}  // namespace

NoSearchResults::NoSearchResults(std::function<void()> clear, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settings.search.empty"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addStretch(1);
    const double large = theme::Typeface::pointSize(theme::TextStyle::largeTitle) * 1.2;
    column->addWidget(new controls::SymbolView("magnifyingglass", Theme::inkFaint(), large, {}, this), 0,
                      Qt::AlignHCenter);
    auto* text = new controls::ThemedLabel(localized("No settings match your search."), {theme::TextStyle::title3},
                                           Theme::ink(), this);
    text->setAlignment(Qt::AlignHCenter);
    text->wrapOnlyWhenNarrow();
    column->addWidget(text, 0, Qt::AlignHCenter);
    auto* button = new controls::BorderedButton(localized("Clear"), this);
    button->setObjectName(QStringLiteral("settings.search.clear"));
    connect(button, &QPushButton::clicked, this, [clear = std::move(clear)] { clear(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

SettingsShell::SettingsShell(core::store::AppStore& store, SettingsServices services, PaneFactory panes,
                             SheetFactories sheets, QWidget* parent)
    : QWidget(parent),
      store_(store),
      services_(std::move(services)),
      panes_(std::move(panes)),
      sheetFactories_(std::move(sheets)) {
    setObjectName(QStringLiteral("settings.shell"));
    setMinimumSize(minimumWidth, minimumHeight);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    outer->addWidget(split);

    auto* left = new Surface(Theme::sidebar(), split);
    left->setMinimumWidth(190);
    left->setMaximumWidth(260);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    search_ = new SearchField(left);
    search_->setObjectName(QStringLiteral("settings.search"));
    search_->setPlaceholderText(localized("Search"));
    search_->setAccessibleName(localized("Search"));
    search_->setClearButtonEnabled(true);
    // Set before textChanged is connected below, so taking over the store's present search does
    // not write it back.
    search_->setText(QString::fromStdString(store_.settingsNavigation().search()));
    auto* searchBox = new QVBoxLayout;
    searchBox->setContentsMargins(10, 10, 10, 4);
    searchBox->addWidget(search_);
    leftColumn->addLayout(searchBox);
    sidebar_ = new SettingsSidebar([this](Section section) {
        if (section != store_.selectedSection()) store_.setSelectedSection(section);
    }, left);
    leftColumn->addWidget(sidebar_, 1);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        store_.settingsNavigation().setSearch(text.toStdString());
    });

    detail_ = new QStackedWidget(split);
    // Clearing goes through the navigation and not the field: navigationChanged then empties the
    // field and brings the pane back.
    noResults_ = new NoSearchResults([this] { store_.settingsNavigation().setSearch(""); }, detail_);
    detail_->addWidget(noResults_);
    paneColumn_ = new Surface(Theme::raised(), detail_);
    auto* paneLayout = new QVBoxLayout(paneColumn_);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    bannerHolder_ = new Surface(Theme::raised(), paneColumn_);
    bannerHolder_->setObjectName(QStringLiteral("settings.bannerStrip"));
    bannerStrip_ = new QVBoxLayout(bannerHolder_);
    bannerStrip_->setContentsMargins(20, 8, 20, 0);
    paneLayout->addWidget(bannerHolder_);
    scroll_ = new QScrollArea(paneColumn_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    paneLayout->addWidget(scroll_, 1);
    // Added to no layout, so that it floats over the pane and takes no space from it; placeSaving
    // positions it by hand.
    saving_ = new SavingIndicator(paneColumn_);
    saving_->hide();
    detail_->addWidget(paneColumn_);
    split->addWidget(left);
    split->addWidget(detail_);
    // Extra width goes to the detail side. The sidebar starts at 210, inside its limits of 190 to
    // 260.
    split->setStretchFactor(1, 1);
    split->setSizes({210, minimumWidth - 210});

    // Motion inside is reduced when the application's setting or the system's says so.
    motion::setMotionRoot(this, store_.settings().configuration.reducedMotion);
    storeConnection_ = store_.changed.connect([this](StoreField field) { storeChanged(field); });
    navigationConnection_ = store_.settingsNavigation().changed.connect([this] { navigationChanged(); });
    // Both are taken as they stand, so the first change signal does not treat an old search as new
    // and move the selected section.
    lastSearch_ = store_.settingsNavigation().search();
    lastHighlight_ = store_.settingsNavigation().highlightedSetting();
    refreshSidebar();
    showPane();
    refreshDetail();
    refreshBanner();
    refreshSaving();
    refreshAlert();
    refreshSheets();
    startHighlight();
}

QMessageBox* SettingsShell::fatalAlert() const { return alert_; }
ImportSheet* SettingsShell::importSheet() const { return importSheet_; }
WhatsNewSheet* SettingsShell::whatsNewSheet() const { return whatsNewSheet_; }
QDialog* SettingsShell::practiceSheet() const { return practiceSheet_; }
QDialog* SettingsShell::deskCaptureSheet() const { return deskCaptureSheet_; }

namespace {
// A sheet asked for before its window shows waits for it.
constexpr const char* waitingForWindow = "korvix.waitingForWindow";
}  // namespace

// The one list of the shell's own sheets; entries may be null. A sheet left out of it would not
// open after waiting for the window, and paneSheetStandsOver would take it for a pane's sheet and
// hold the section in place. The order also decides which one openSheet reports, the alert first.
std::array<QDialog*, 5> SettingsShell::sheets() const {
    return {alert_.data(), importSheet_.data(), whatsNewSheet_.data(), practiceSheet_.data(), deskCaptureSheet_.data()};
}

// A sheet still waiting for its window is hidden and so does not count as open.
QDialog* SettingsShell::openSheet() const {
    for (QDialog* sheet : sheets())
        if (sheet && sheet->isVisible()) return sheet;
    return nullptr;
}

bool SettingsShell::paneSheetStandsOver() const {
    // The shell's own sheets stay whatever pane shows under them.
    const auto own = sheets();
    const QWidget* shown = window();
    // Sheets that panes open are not registered with the shell, so they are found among the
    // visible top-level widgets by the window they belong to.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != shown && top->isVisible() && desktop::sheetOwner(top) == shown &&
            std::find(own.begin(), own.end(), top) == own.end())
            return true;
    return false;
}

void SettingsShell::presentSheet(QDialog* sheet) {
    // Opened over a window that does not show yet, a sheet would stand apart
    // from it and end up behind it when it comes.
    if (window()->isVisible()) {
        openOverWindow(sheet);
        return;
    }
    // The sheet stays hidden with this mark until showEvent leads to openWaitingSheets.
    sheet->setProperty(waitingForWindow, true);
}

void SettingsShell::openOverWindow(QDialog* sheet) {
    // As a sheet: centred across the window, hanging from its top edge.
    sheet->adjustSize();
    // The frame is worked out from the sheet's size, so the size has to be settled first. open()
    // returns at once; the answer comes later through the dialog's done() and its finished signal.
    sheet->setGeometry(desktop::sheetFrame(window()->geometry(), sheet->size()));
    sheet->open();
}

void SettingsShell::openWaitingSheets() {
    if (!window()->isVisible()) return;
    for (QDialog* sheet : sheets())
        if (sheet && sheet->property(waitingForWindow).toBool()) {
            // The mark is removed before opening, so a later show of the window does not open the
            // sheet a second time.
            sheet->setProperty(waitingForWindow, false);
            openOverWindow(sheet);
        }
}

void SettingsShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once the window itself has shown (its children hear of it first).
    QPointer<SettingsShell> self(this);
    // The shell may be destroyed before the posted task runs, hence the guarded pointer.
    store_.environment().executor->post([self] {
        if (self) self->openWaitingSheets();
    });
}

// Going away with the window is not an answer. The sheets are dismissed or cut off from the
// shell's handlers first, so the store keeps the pending import, the practice request or the desk
// capture, and the constructor of a later shell on the same store shows them again through
// refreshSheets.
SettingsShell::~SettingsShell() {
    if (importSheet_) importSheet_->dismiss();
    if (whatsNewSheet_) whatsNewSheet_->dismiss();
    for (QDialog* sheet : {practiceSheet_.data(), deskCaptureSheet_.data()})
        if (sheet) {
            sheet->disconnect(this);
            delete sheet;
        }
    if (alert_) {
        alert_->disconnect(this);
        alert_->deleteLater();
    }
}

void SettingsShell::storeChanged(StoreField field) {
    switch (field) {
        case StoreField::selectedSection:
            // A pane's sheet over the window is answered first: a link or
            // command that brings the window forward leaves the pane under it
            // (and the sheet with it) where it is.
            if (paneSection_ && store_.selectedSection() != *paneSection_ && paneSheetStandsOver()) {
                store_.setSelectedSection(*paneSection_);
                break;
            }
            refreshSidebar();
            showPane();
            break;
        case StoreField::settings:
            motion::setMotionRoot(this, store_.settings().configuration.reducedMotion);
            // The layout mode decides which strip-only rows a search finds.
            refreshSidebar();
            // A change of layout mode can also turn some matches into none or the reverse, which
            // swaps the detail page.
            refreshDetail();
            break;
        case StoreField::banner:
        case StoreField::notice: refreshBanner(); break;
        case StoreField::savingSettings: refreshSaving(); break;
        case StoreField::fatalMessage: refreshAlert(); break;
        case StoreField::pendingImport:
        case StoreField::showWhatsNew:
        case StoreField::showPractice:
        case StoreField::deskCapture: refreshSheets(); break;
        case StoreField::everything:
            refreshSidebar();
            showPane();
            refreshDetail();
            refreshBanner();
            refreshSaving();
            refreshAlert();
            refreshSheets();
            break;
        default: break;
    }
}

// Carries the navigation's state to the widgets. The writes made by followSearch can re-enter this
// method, so the last values are stored before anything acts on them; the nested call then skips
// the step already under way, and the outer one compares against what the nested call stored.
void SettingsShell::navigationChanged() {
    const auto& navigation = store_.settingsNavigation();
    const QString search = QString::fromStdString(navigation.search());
    // While the user types, the texts are already equal and the field is left alone, since setText
    // would move the cursor to the end. A search set from elsewhere is put in with signals
    // blocked, so it is not echoed to the navigation.
    if (search_->text() != search) {
        QSignalBlocker quiet(search_);
        search_->setText(search);
    }
    if (navigation.search() != lastSearch_) {
        lastSearch_ = navigation.search();
        followSearch();
    }
    refreshSidebar();
    refreshDetail();
    if (navigation.highlightedSetting() != lastHighlight_) {
        lastHighlight_ = navigation.highlightedSetting();
        // showPane gives a new pane the current highlight; this covers a highlight that changes
        // while the pane stays.
        if (pane_) controls::setHighlightedSetting(pane_, lastHighlight_);
        startHighlight();
    }
}

const std::vector<core::settings_index::SettingsItem>& SettingsShell::matches() {
    // One search per keystroke: the sidebar, the detail and the follow all read it.
    const std::string& search = store_.settingsNavigation().search();
    const auto mode = store_.settings().configuration.layoutMode;
    const std::string language = core::localization::AppLanguages::currentCode();
    // The search text alone is not enough as a key: the layout mode filters the rows and the
    // language changes the texts searched. The returned reference is to the cached vector, whose
    // contents are replaced by the next call with a different key, so callers should not hold on
    // to it.
    if (!matchesFor_ || matchesFor_->search != search || matchesFor_->mode != mode || matchesFor_->language != language) {
        matches_ = SettingsIndex::search(search, localize, mode);
        matchesFor_ = MatchesKey{search, mode, language};
    }
    return matches_;
}

void SettingsShell::followSearch() {
    auto& navigation = store_.settingsNavigation();
    const auto followed = core::settings_window::followSearch(navigation.search(), matches(), store_.selectedSection());
    // The section goes first: its change signal builds the pane that the highlight set on the next
    // line then reaches.
    if (followed.section != store_.selectedSection()) store_.setSelectedSection(followed.section);
    navigation.setHighlightedSetting(followed.highlighted);
}

void SettingsShell::refreshSidebar() {
    const std::string& search = store_.settingsNavigation().search();
    const auto& found = matches();
    // The two lists are the sidebar's groups. A section named in neither gets no row, even if
    // showPane can build its pane.
    sidebar_->setSections(core::settings_window::shownSections({Section::general, Section::layout, Section::shortcuts},
                                                              search, found),
                          core::settings_window::shownSections({Section::apps, Section::profiles}, search, found),
                          store_.selectedSection());
}

void SettingsShell::refreshDetail() {
    const std::string& search = store_.settingsNavigation().search();
    // An empty search never counts as having found nothing, whatever matches() returns for it.
    const bool nothing = !search.empty() && matches().empty();
    detail_->setCurrentWidget(nothing ? noResults_ : paneColumn_);
    // The banner and the saving mark show only over the pane, and both ask detail_ for its current
    // page, so they follow the switch. The pane itself stays built under the empty result page and
    // returns as it was.
    refreshBanner();
    refreshSaving();
}

// Replaces the pane when the selected section differs from the one built. The factory is asked
// first and may return null; the built-in pane for the section comes next, and an empty page last,
// so pane_ is set afterwards in any case.
void SettingsShell::showPane() {
    const Section section = store_.selectedSection();
    if (paneSection_ == section && pane_) return;
    paneSection_ = section;
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        // Deletion waits for the event loop, because the change of section may have come from a
        // control inside the old pane whose handler is still running.
        old->deleteLater();
    }
    QWidget* made = panes_ ? panes_(section, store_, services_) : nullptr;
    if (!made && section == Section::general) made = new general::GeneralPane(store_, services_);
    if (!made && section == Section::layout) made = new layout_pane::LayoutPane(store_, services_);
    if (!made && section == Section::shortcuts) made = new shortcuts::ShortcutsPane(store_, services_);
    if (!made && section == Section::apps) made = new rules_pane::RulesPane(store_, services_);
    if (!made && section == Section::profiles) made = new profiles::ProfilesPane(store_, services_);
    if (!made) made = emptyPane(section);
    pane_ = made;
    controls::setHighlightedSetting(pane_, store_.settingsNavigation().highlightedSetting());
    scroll_->setWidget(pane_);
    // The raised surface behind shows through the pane.
    pane_->setAutoFillBackground(false);
    startHighlight();
}

// Restarts the two steps of showing a found setting: after a short delay the pane glides to its
// row, and after the hold the highlight is cleared. Both timers are cancelled first, so a newer
// highlight is not cut short by the older one's clock.
void SettingsShell::startHighlight() {
    highlightScroll_.cancel();
    highlightClear_.cancel();
    const auto id = store_.settingsNavigation().highlightedSetting();
    if (!id) return;
    auto& executor = *store_.environment().executor;
    highlightScroll_.schedule(executor, highlightDelay, [this, id, &executor] {
        if (pane_) {
            // A setting without an anchor in this pane is not scrolled to, but its highlight is
            // still cleared on time below.
            if (QWidget* anchor = controls::findAnchor(pane_, *id)) {
                // The row's centre in the middle of the visible part, as far as the pane allows, gliding there.
                // Where that is is read again each frame: sections that come in or grow above the row while
                // it glides (the Mac setup check's, read in the background) would leave it out of view.
                QScrollBar* bar = scroll_->verticalScrollBar();
                // The glide can outlast the pane, for instance when the section changes midway.
                // The target then stays at the last position worked out instead of touching a
                // deleted row.
                QPointer<QWidget> pane = pane_, row = anchor;
                QPointer<QScrollArea> scroll = scroll_;
                auto target = [pane, row, scroll, bar, last = bar->value()]() mutable {
                    if (pane && row && scroll) {
                        const int centre = row->mapTo(pane, QPoint(0, row->height() / 2)).y();
                        // With the row's centre at 900 and a viewport 500 high, the target is 900
                        // - 250 = 650, or 600 if the bar ends there. A centre at 40 gives -210,
                        // which becomes the bar's minimum.
                        last = std::clamp(centre - scroll->viewport()->height() / 2, bar->minimum(), bar->maximum());
                    }
                    return last;
                };
                const int from = bar->value();
                scrollGlide_.start(motion::animationFor(motion::AnimationKind::move, motion::motionReduced(this)),
                                   [bar, from, target](double p) mutable {
                                       // From 100 towards 650, half way is 375; if the row has
                                       // moved so that the target is 700, the same moment gives
                                       // 400. At p = 1 the bar lands on the latest target.
                                       bar->setValue(int(std::lround(from + (target() - from) * p)));
                                   });
            }
        }
        highlightClear_.schedule(executor, highlightHold, [this, id] {
            auto& navigation = store_.settingsNavigation();
            // The highlight is cleared only if it is still the same one, and not during a search,
            // where it marks the match that followSearch chose.
            if (navigation.highlightedSetting() == id && navigation.search().empty())
                navigation.setHighlightedSetting(std::nullopt);
        });
    });
}

// Shows the store's banner, or else its notice, in the strip; a notice waits behind a banner and
// is not lost. The view is reused while there is something to show, so only the first appearance
// and the last departure are animated.
void SettingsShell::refreshBanner() {
    const bool paneShown = detail_->currentWidget() == paneColumn_;
    std::optional<StatusBanner> shown;
    std::function<void()> perform;
    std::function<void()> dismiss;
    if (paneShown && store_.banner()) {
        shown = *store_.banner();
        // The action keeps a copy of the banner on screen, so it acts on what the user saw even if
        // the store has moved on.
        perform = [this, banner = *shown] { store_.performBannerAction(banner); };
        dismiss = [this] { store_.dismissBanner(); };
    } else if (paneShown && store_.notice()) {
        shown = StatusBanner::make(StatusBanner::Severity::info, *store_.notice(), StatusBanner::Action::none);
        perform = [] {};
        dismiss = [this] { store_.setNotice(std::nullopt); };
    }
    // The notice's 6 s run only while it shows, and start again when it shows again.
    const bool noticeShows = paneShown && !store_.banner() && store_.notice();
    if (!noticeShows) {
        noticeTimer_.cancel();
        noticeShown_.reset();
    } else if (noticeShown_ != store_.notice()) {
        noticeShown_ = store_.notice();
        const std::string text = *noticeShown_;
        noticeTimer_.schedule(*store_.environment().executor, noticeLife, [this, text] {
            if (store_.notice() == text) store_.setNotice(std::nullopt);
        });
    }
    if (!shown) {
        if (banner_) {
            // It fades out moving up, then the strip takes no space again.
            controls::BannerView* leaving = std::exchange(banner_, nullptr);
            QPointer<controls::BannerView> gone(leaving);
            leaving->leave(motion::motionReduced(leaving), [this, gone] {
                if (gone) gone->deleteLater();
                if (!banner_) bannerHolder_->hide();
            });
        } else {
            bannerHolder_->hide();
        }
        return;
    }
    bannerHolder_->show();
    if (banner_) {
        // The actions are renewed together with the text, since the old ones hold a copy of the
        // previous banner.
        banner_->setActions(perform, dismiss);
        banner_->setBanner(*shown);
        return;
    }
    banner_ = new controls::BannerView(*shown, perform, dismiss, services_.announce, bannerHolder_);
    bannerStrip_->addWidget(banner_);
    banner_->show();
    banner_->enter(motion::motionReduced(banner_));
}

void SettingsShell::refreshSaving() {
    const bool wanted = store_.savingSettings() && detail_->currentWidget() == paneColumn_;
    placeSaving();
    saving_->raise();
    if (wanted == savingShown_) return;
    savingShown_ = wanted;
    // In and out with the shared fade.
    auto* fade = static_cast<QGraphicsOpacityEffect*>(saving_->graphicsEffect());
    if (!fade) {
        fade = new QGraphicsOpacityEffect(saving_);
        saving_->setGraphicsEffect(fade);
    }
    // A fade reversed midway goes on from where it is: wanted again at 0.4, it runs from 0.4 to 1.
    // A hidden mark starts at 0, because a new effect has an opacity of its own that is not 0.
    const double from = saving_->isVisible() ? fade->opacity() : 0;
    const double to = wanted ? 1 : 0;
    // Needed for the way out as well; the mark is hidden only when that fade has finished.
    saving_->show();
    savingFade_.start(
        motion::fadeAnimation(), [fade, from, to](double p) { fade->setOpacity(from + (to - from) * p); },
        [this, wanted] {
            if (!wanted) saving_->hide();
        });
}

// Puts the mark flush with the top right corner: in a column 600 wide it goes to x = 600 - 32 =
// 568.
void SettingsShell::placeSaving() { saving_->move(paneColumn_->width() - saving_->width(), 0); }

void SettingsShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSaving();
}

void SettingsShell::refreshAlert() {
    const auto& message = store_.fatalMessage();
    if (!message) {
        if (alert_) {
            // Disconnected before closing, because finished would otherwise acknowledge a message
            // the store has already dropped.
            alert_->disconnect(this);
            alert_->close();
        }
        return;
    }
    if (alert_) {
        sheets::setPlainInformativeText(*alert_, QString::fromStdString(*message));
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Critical, localized("Korvix needs your attention"), localized("Korvix needs your attention"),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("settings.fatal"));
    // The message is shown as plain text, so characters that look like markup appear as they are.
    box->setTextFormat(Qt::PlainText);
    sheets::setPlainInformativeText(*box, QString::fromStdString(*message));
    box->addButton(theme::actionText(L("OK")), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Every way of closing it acknowledges the message.
    connect(box, &QDialog::finished, this, [this] { store_.acknowledgeFatalMessage(); });
    alert_ = box;
    presentSheet(box);
}

// Brings the sheets in line with the store's requests. For each kind, a sheet whose request has
// gone or changed is dropped before a new one is made, and the pointer is set before the sheet is
// presented.
void SettingsShell::refreshSheets() {
    const auto& pending = store_.pendingImport();
    // The sheet carries the id and name of the profile it was built from. If another import
    // becomes pending, they differ and the sheet is replaced.
    if (importSheet_ && (!pending || importSheet_->property("profile").toString() !=
                                         QString::fromStdString(pending->id.text() + pending->name))) {
        // dismiss() and not reject(): rejecting would call cancelImport and could drop the import
        // that has just replaced this one.
        importSheet_->dismiss();
        importSheet_ = nullptr;
    }
    if (pending && !importSheet_) {
        auto* sheet = new ImportSheet(store_, *pending, this);
        sheet->setProperty("profile", QString::fromStdString(pending->id.text() + pending->name));
        importSheet_ = sheet;
        presentSheet(sheet);
    }
    if (whatsNewSheet_ && !store_.showWhatsNew()) {
        whatsNewSheet_->dismiss();
        whatsNewSheet_ = nullptr;
    }
    if (store_.showWhatsNew() && !whatsNewSheet_) {
        auto* sheet = new WhatsNewSheet(store_, this);
        whatsNewSheet_ = sheet;
        presentSheet(sheet);
    }
    // The practice sheet while the store asks for it; closing it stops the asking.
    if (practiceSheet_ && !store_.showPractice()) {
        practiceSheet_->disconnect(this);
        // This is also how a practice sheet the user closed is removed: finished clears the
        // request, and the store's change leads back here while the sheet is still emitting, so it
        // cannot be deleted at once.
        practiceSheet_->deleteLater();
        practiceSheet_ = nullptr;
    }
    if (store_.showPractice() && !practiceSheet_ && sheetFactories_.practice) {
        if (QDialog* sheet = sheetFactories_.practice(store_, this)) {
            practiceSheet_ = sheet;
            connect(sheet, &QDialog::finished, this, [this] { store_.setShowPractice(false); });
            presentSheet(sheet);
        }
    }
    // The desk capture sheet for each capture request in turn.
    const auto& capture = store_.deskCapture();
    // Requests are told apart by id. If B replaces A while A's sheet is up, A's sheet is let go
    // without cancelling anything and B gets its own.
    const std::optional<core::ids::Uuid> wantedCapture = capture ? std::optional(capture->id) : std::nullopt;
    if (deskCaptureSheet_ && wantedCapture != deskCaptureShown_) {
        deskCaptureSheet_->disconnect(this);
        deskCaptureSheet_->deleteLater();
        deskCaptureSheet_ = nullptr;
    }
    deskCaptureShown_ = wantedCapture;
    if (capture && !deskCaptureSheet_ && sheetFactories_.deskCapture) {
        if (QDialog* sheet = sheetFactories_.deskCapture(store_, *capture, this)) {
            deskCaptureSheet_ = sheet;
            const core::ids::Uuid id = capture->id;
            connect(sheet, &QDialog::finished, this, [this, id] {
                // A sheet that closed without answering leaves the request cancelled.
                if (store_.deskCapture() && store_.deskCapture()->id == id) store_.cancelDeskCapture();
            });
            presentSheet(sheet);
        }
    }
}

}  // namespace korvix_ui::settings
