#pragma once
// The application's only contact with the update framework. An updater
// exists only when the build carries a complete update configuration (an
// https feed and a 32-byte public signing key, base64 in the information
// dictionary) and runs from an application bundle; the framework then checks
// the feed and shows what it found in windows of its own. Without one, update
// checks stay disabled and the delegate's hook opens the download page.

#include <QObject>
#include <optional>

#include "app/core/identity/main_bundle.h"
#include "app/core/ports/updater_port.h"

namespace korvix_ui::updates {

class UpdateService final : public QObject {
    Q_OBJECT
public:
    // The information dictionary's keys of the update configuration.
    static constexpr const char* feedKey = "KorvixUpdateFeedURL";
    static constexpr const char* publicKeyKey = "KorvixUpdatePublicKey";

    // Creates the updater, and follows whether it can check, when the bundle
    // is configured and a framework is given; inert otherwise.
    UpdateService(const korvix_app::identity::BundleInfo& bundle, korvix_app::ports::UpdaterPort* framework,
                  QObject* parent = nullptr);
    ~UpdateService() override;

    // Whether a manual check is possible now, as the updater last said; false
    // without an updater, and until its first answer.
    bool canCheck() const { return canCheck_; }
    bool configured() const { return configured_; }
    bool hasController() const { return controller_.has_value(); }
    // Asks the updater to check now, the user's own check; nothing without one.
    void checkForUpdates();

    // The checks behind `configured`.
    static bool isConfigured(const korvix_app::identity::BundleInfo& bundle);
    // What the framework reads of the bundle: its name, version and build, feed and key.
    static korvix_app::ports::UpdaterHost host(const korvix_app::identity::BundleInfo& bundle);

Q_SIGNALS:
    void canCheckChanged(bool canCheck);

private:
    static void canCheckObserved(bool canCheck, void* service);

    korvix_app::ports::UpdaterPort* framework_ = nullptr;
    std::optional<korvix_app::ports::UpdaterControllerRef> controller_;
    bool canCheck_ = false;
    bool configured_ = false;
};

}  // namespace korvix_ui::updates
