#pragma once
// The General section of the settings window, top to bottom: the status and
// switch, the floating applications (while the engine runs and lists any),
// the Mac setup findings (while there are any), Startup, Interface, Ideas,
// Learn and the Advanced disclosure. It reads the store and the engine's
// state and redraws from them; every action is one store operation. Its own
// state is whether Advanced is open: closed when the pane is made, opened by
// a settings search that jumps to one of its rows.
//
//   auto* pane = new GeneralPane(store, services);  // the shell shows it for `general`

#include <memory>
#include <optional>
#include <string>

#include "app/core/signals/signal.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/panes/pane_support.h"
#include "app/ui/panes/settings_services.h"

namespace korvix_app::store {
class AppStore;
enum class StoreField : std::uint8_t;
}  // namespace korvix_app::store

namespace korvix_ui::general {

class AdvancedSection;
class FloatingSection;
class IdeasSection;
class InterfaceSection;
class LearnSection;
class MacSetupSection;
class StartupSection;
class StatusSection;

class GeneralPane final : public controls::FormPage {
public:
    GeneralPane(korvix_app::store::AppStore& store, panes::SettingsServices services, QWidget* parent = nullptr);
    ~GeneralPane() override;

    StatusSection* status() const { return status_; }
    FloatingSection* floating() const { return floating_; }
    MacSetupSection* macSetup() const { return macSetup_; }
    StartupSection* startup() const { return startup_; }
    InterfaceSection* interface() const { return interface_; }
    IdeasSection* ideas() const { return ideas_; }
    LearnSection* learn() const { return learn_; }
    AdvancedSection* advanced() const { return advanced_; }

    bool advancedOpen() const;
    // Opens Advanced when the anchor is one of its rows; never closes it.
    void reveal(const std::optional<std::string>& anchor);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void storeChanged(korvix_app::store::StoreField field);
    void refreshEngine();

    korvix_app::store::AppStore& store_;
    panes::SettingsServices services_;
    QWidget* content_ = nullptr;
    StatusSection* status_ = nullptr;
    FloatingSection* floating_ = nullptr;
    MacSetupSection* macSetup_ = nullptr;
    StartupSection* startup_ = nullptr;
    InterfaceSection* interface_ = nullptr;
    IdeasSection* ideas_ = nullptr;
    LearnSection* learn_ = nullptr;
    AdvancedSection* advanced_ = nullptr;
    // After the event that changed the language: the menu that chose it is still handling it.
    panes::QueuedRebuild rebuild_{this, [this] { build(); }};
    korvix_app::signals::Connection changed_;
    korvix_app::signals::Connection live_;
    std::unique_ptr<panes::HighlightFollower> highlight_;
};

}  // namespace korvix_ui::general
