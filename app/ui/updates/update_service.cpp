/*
 * Decides from the bundle's information whether updates are configured, and if so creates one
 * updater through the port and mirrors its "can check" state. Values come in through a static
 * callback that holds a raw pointer to the service, so the destructor withdraws it. The port is
 * not owned and must outlive the service.
 */
#include "app/ui/updates/update_service.h"

#include <QByteArray>
#include <QUrl>

#include "app/core/identity/app_identity.h"

namespace korvix_ui::updates {

UpdateService::UpdateService(const korvix_app::identity::BundleInfo& bundle,
                             korvix_app::ports::UpdaterPort* framework, QObject* parent)
    : QObject(parent), configured_(isConfigured(bundle)) {
    // A configured bundle without a framework still reports configured() as true, but has no
    // controller.
    if (!configured_ || !framework) return;
    framework_ = framework;
    controller_ = framework_->createStandardUpdaterController(host(bundle));
    // The first value and every later one arrive on the main thread.
    framework_->observeCanCheckForUpdates(*controller_, &UpdateService::canCheckObserved, this);
}

UpdateService::~UpdateService() {
    if (controller_) framework_->observeCanCheckForUpdates(*controller_, nullptr, nullptr);
}

void UpdateService::canCheckObserved(bool canCheck, void* service) {
    auto* self = static_cast<UpdateService*>(service);
    // The stored value starts as false, so a first value of false emits nothing.
    if (self->canCheck_ == canCheck) return;
    // Stored before the signal, so slots that call canCheck() read the new value.
    self->canCheck_ = canCheck;
    Q_EMIT self->canCheckChanged(canCheck);
}

bool UpdateService::isConfigured(const korvix_app::identity::BundleInfo& bundle) {
    const QString feedText = QString::fromStdString(bundle.text(feedKey).value_or(""));
    const QUrl feed(feedText, QUrl::StrictMode);
    // The scheme exactly as written: "https", not "HTTPS".
    if (!feed.isValid() || !feedText.startsWith("https:")) return false;
    // Without the abort flag Qt skips invalid characters and could accept a damaged key.
    auto key = QByteArray::fromBase64Encoding(QByteArray::fromStdString(bundle.text(publicKeyKey).value_or("")),
                                              QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != 32) return false;
    return bundle.bundlePath.extension() == ".app";
}

korvix_app::ports::UpdaterHost UpdateService::host(const korvix_app::identity::BundleInfo& bundle) {
    using korvix_app::identity::AppIdentity;
    korvix_app::ports::UpdaterHost host;
    host.name = AppIdentity::displayName(bundle);
    host.version = AppIdentity::shortVersion(bundle);
    host.build = AppIdentity::buildVersion(bundle).value_or("");
    host.feedURL = bundle.text(feedKey).value_or("");
    host.publicKey = bundle.text(publicKeyKey).value_or("");
    return host;
}

void UpdateService::checkForUpdates() {
    if (controller_) framework_->checkForUpdates(*controller_);
}

}  // namespace korvix_ui::updates
