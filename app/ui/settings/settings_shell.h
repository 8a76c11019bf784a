#pragma once
// The settings window's content: the search field and the section sidebar on
// the left, the selected section's pane on the right (made afresh whenever
// the section changes), a banner strip above the pane for engine problems and
// short notices, a small "Saving…" indicator, the alert for a fatal problem
// and the sheets the store asks for. It keeps no state of its own: the
// section lives in the store, the search and the highlighted row in the
// store's navigation state, so both survive closing the window.
//
// Typing in the search narrows the sidebar, switches to the section of the
// first hit (preferring the selected one) and highlights the row; the pane
// scrolls the row to its centre 0.1 s later, and without a search the
// highlight goes 1.8 s after that. A notice goes after 6 s on screen.

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/profiles/profile_requests.h"
#include "app/core/runtime/delayed_job.h"
#include "app/core/settings/configuration_types.h"
#include "app/core/settings_index/settings_index.h"
#include "app/core/settings_index/settings_section_id.h"
#include "app/core/signals/signal.h"
#include "app/ui/motion/tween.h"
#include "app/ui/panes/settings_services.h"

class QDialog;
class QLineEdit;
class QMessageBox;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;

namespace korvix_app::store {
class AppStore;
enum class StoreField : std::uint8_t;
}  // namespace korvix_app::store

namespace korvix_ui::controls {
class BannerView;
}

namespace korvix_ui::settings {

// The window hands the panes it shows the services they take.
using panes::SettingsServices;

class ImportSheet;
class SettingsSidebar;
class WhatsNewSheet;

// Makes the pane of a section; the shell owns it. None: the shell's own.
using PaneFactory = std::function<QWidget*(korvix_app::settings_index::SettingsSectionID section,
                                           korvix_app::store::AppStore& store, const SettingsServices& services)>;

// The sheets other parts of the settings window bring: each makes a dialog
// (its parent the shell's window) that the shell opens window-modal while the
// store asks for it, closes when the store stops asking, and answers the
// store with a cancel when the user closes it some other way. None: not shown.
struct SheetFactories {
    std::function<QDialog*(korvix_app::store::AppStore& store, QWidget* parent)> practice;
    std::function<QDialog*(korvix_app::store::AppStore& store, const korvix_app::profiles::DeskCaptureRequest& request,
                           QWidget* parent)>
        deskCapture;
};

class SettingsShell final : public QWidget {
public:
    static constexpr int minimumWidth = 760;
    static constexpr int minimumHeight = 500;

    SettingsShell(korvix_app::store::AppStore& store, SettingsServices services, PaneFactory panes = {},
                  SheetFactories sheets = {}, QWidget* parent = nullptr);
    ~SettingsShell() override;

    QLineEdit* searchField() const { return search_; }
    SettingsSidebar* sidebar() const { return sidebar_; }
    // The pane shown now; none while the search finds nothing.
    QWidget* pane() const { return pane_; }
    QScrollArea* paneScroll() const { return scroll_; }
    // Shown while a search finds nothing.
    QWidget* noResults() const { return noResults_; }
    // The banner strip's banner, when one shows.
    controls::BannerView* banner() const { return banner_; }
    QWidget* savingIndicator() const { return saving_; }
    QMessageBox* fatalAlert() const;
    ImportSheet* importSheet() const;
    WhatsNewSheet* whatsNewSheet() const;
    QDialog* practiceSheet() const;
    QDialog* deskCaptureSheet() const;
    // The sheet or alert over the window now, if one shows.
    QDialog* openSheet() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void storeChanged(korvix_app::store::StoreField field);
    void navigationChanged();
    void refreshSidebar();
    void refreshDetail();
    void showPane();
    void followSearch();
    void startHighlight();
    void refreshBanner();
    void refreshSaving();
    void refreshAlert();
    void refreshSheets();
    // Opens the sheet over the window, or once the window shows.
    void presentSheet(QDialog* sheet);
    void openWaitingSheets();
    // Every sheet the window may show, absent ones null.
    std::array<QDialog*, 5> sheets() const;
    void openOverWindow(QDialog* sheet);
    // Whether a pane's sheet (the profile editor, say) stands over the window now.
    bool paneSheetStandsOver() const;
    void placeSaving();
    // The index's hits for the search now (kept until the search, the layout
    // mode or the language changes).
    const std::vector<korvix_app::settings_index::SettingsItem>& matches();

    korvix_app::store::AppStore& store_;
    SettingsServices services_;
    PaneFactory panes_;
    SheetFactories sheetFactories_;
    std::string lastSearch_;
    std::optional<std::string> lastHighlight_;
    std::optional<korvix_app::settings_index::SettingsSectionID> paneSection_;
    struct MatchesKey {
        std::string search;
        korvix_app::settings::LayoutMode mode;
        std::string language;
    };
    std::optional<MatchesKey> matchesFor_;
    std::vector<korvix_app::settings_index::SettingsItem> matches_;

    QLineEdit* search_ = nullptr;
    SettingsSidebar* sidebar_ = nullptr;
    QStackedWidget* detail_ = nullptr;
    QWidget* noResults_ = nullptr;
    QWidget* paneColumn_ = nullptr;
    QVBoxLayout* bannerStrip_ = nullptr;
    QWidget* bannerHolder_ = nullptr;
    controls::BannerView* banner_ = nullptr;
    std::optional<std::string> noticeShown_;
    QScrollArea* scroll_ = nullptr;
    QWidget* pane_ = nullptr;
    QWidget* saving_ = nullptr;
    bool savingShown_ = false;
    motion::Tween savingFade_;
    motion::Tween scrollGlide_;
    QPointer<QMessageBox> alert_;
    QPointer<ImportSheet> importSheet_;
    QPointer<WhatsNewSheet> whatsNewSheet_;
    QPointer<QDialog> practiceSheet_;
    QPointer<QDialog> deskCaptureSheet_;
    std::optional<korvix_app::ids::Uuid> deskCaptureShown_;

    korvix_app::runtime::DelayedJob highlightScroll_;
    korvix_app::runtime::DelayedJob highlightClear_;
    korvix_app::runtime::DelayedJob noticeTimer_;
    korvix_app::signals::Connection storeConnection_;
    korvix_app::signals::Connection navigationConnection_;
};

// What the detail shows when a search finds nothing; its button clears the search.
class NoSearchResults final : public QWidget {
public:
    NoSearchResults(std::function<void()> clear, QWidget* parent = nullptr);
};

}  // namespace korvix_ui::settings
