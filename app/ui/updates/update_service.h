#pragma once
// The application's only contact with an update framework. An updater exists
// only when the build carries a complete update configuration (an https feed
// and a 32-byte public signing key, base64 in the information dictionary)
// and runs from an application bundle. No update framework is part of this
// system here: the service is inert, nothing is downloaded or run, update
// checks stay disabled, and the delegate's hook opens the download page.

#include <QObject>
#include <QString>

#include "app/core/identity/main_bundle.h"

namespace korvix_ui::updates {

class UpdateService final : public QObject {
    Q_OBJECT
public:
    // The information dictionary's keys of the update configuration.
    static constexpr const char* feedKey = "KorvixUpdateFeedURL";
    static constexpr const char* publicKeyKey = "KorvixUpdatePublicKey";

    explicit UpdateService(const korvix_app::identity::BundleInfo& bundle, QObject* parent = nullptr);

    // Whether a manual check is possible now; false without an updater.
    bool canCheck() const { return canCheck_; }
    bool configured() const { return configured_; }
    // Asks the updater to check now; nothing without one.
    void checkForUpdates();

    // The checks behind `configured`.
    static bool isConfigured(const korvix_app::identity::BundleInfo& bundle);

Q_SIGNALS:
    void canCheckChanged(bool canCheck);

private:
    bool canCheck_ = false;
    bool configured_ = false;
};

}  // namespace korvix_ui::updates
