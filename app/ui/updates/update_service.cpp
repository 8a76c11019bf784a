#include "app/ui/updates/update_service.h"

#include <QByteArray>
#include <QUrl>

namespace korvix_ui::updates {

namespace {

QString infoText(const korvix_app::identity::BundleInfo& bundle, const char* key) {
    const korvix::json::Value* value = bundle.info.find(key);
    return value && value->is_string() ? QString::fromStdString(value->as_string()) : QString();
}

}  // namespace

UpdateService::UpdateService(const korvix_app::identity::BundleInfo& bundle, QObject* parent)
    : QObject(parent), configured_(isConfigured(bundle)) {}

bool UpdateService::isConfigured(const korvix_app::identity::BundleInfo& bundle) {
    QString feedText = infoText(bundle, feedKey);
    QUrl feed(feedText, QUrl::StrictMode);
    // The scheme exactly as written: "https", not "HTTPS".
    if (!feed.isValid() || !feedText.startsWith("https:")) return false;
    auto key = QByteArray::fromBase64Encoding(infoText(bundle, publicKeyKey).toLatin1(),
                                              QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != 32) return false;
    return bundle.bundlePath.extension() == ".app";
}

void UpdateService::checkForUpdates() {
    // No updater on this platform: there is nothing to ask.
}

}  // namespace korvix_ui::updates
