#pragma once
// The script commands on the session bus: one object under the application's
// identifier ("com.korvix.mac", path "/com/korvix/mac") whose methods are the
// eight commands. Each takes its arguments as a map: the direct parameter
// under "direct", the named ones under their keys ("slots", "displayId",
// "spaceId"); a missing key is a parameter left out. A command answers its
// text (or, for the profile list, its texts), or fails with the error
// "<identifier>.ScriptError" whose message is the error number, ": " and the
// text. Calls from another user are refused.

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "base/result.h"

namespace korvix_app::automation {
class ScriptingStore;
}

namespace korvix_ui::scripting {

class ScriptService final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.korvix.mac.Scripting")
public:
    static constexpr const char* interfaceName = "com.korvix.mac.Scripting";

    // The store is read at each call; none (before launch, during teardown)
    // answers as the commands do without a store.
    ScriptService(std::weak_ptr<korvix_app::automation::ScriptingStore> store, QObject* parent = nullptr);

    // Registers the object and takes the application's name on the bus.
    korvix::Status publish(QDBusConnection connection);
    static QString serviceName();
    static QString objectPath();

public Q_SLOTS:
    QString SetLayout(const QVariantMap& arguments);
    QString ResetLayout(const QVariantMap& arguments);
    QString ToggleLayoutFocus(const QVariantMap& arguments);
    QString ExitLayoutFocus(const QVariantMap& arguments);
    QString ApplyProfile(const QVariantMap& arguments);
    QStringList ListProfiles(const QVariantMap& arguments);
    // The list takes no parameter: it also answers a call without the map, as
    // plain bus tools (dbus-send) make it, since they cannot write variants.
    QStringList ListProfiles();
    QString CaptureDesk(const QVariantMap& arguments);
    QString RestoreDesk(const QVariantMap& arguments);

private:
    QVariant perform(int command, const QVariantMap& arguments);

    std::weak_ptr<korvix_app::automation::ScriptingStore> store_;
};

}  // namespace korvix_ui::scripting
