/*
 * Answers script commands that arrive as D-Bus calls: it turns their arguments into script values,
 * hands them to performScriptCommand and sends the result back as a reply or an error. publish has
 * to succeed before the bus can reach the object. From then on each slot passes its command and
 * map to perform, which checks the caller, converts with scriptValue and locks the store for that
 * one call. The bus name, object path and error name derive from one identifier, so they change
 * together.
 */
#include "app/ui/scripting/script_service.h"

#include <unistd.h>

#include <limits>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include "app/core/automation/scripting_bridge.h"
#include "app/core/identity/app_identity.h"

namespace korvix_ui::scripting {

namespace {

namespace automation = korvix_app::automation;
using automation::ScriptCommand;
using automation::ScriptValue;

// A bus value as a script value; what has no script form reads as missing.
ScriptValue scriptValue(const QVariant& value) {
    // A bus variant arrives wrapped in QDBusVariant and may hold another, so this unwraps until a
    // plain value is left.
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return scriptValue(value.value<QDBusVariant>().variant());
    switch (value.metaType().id()) {
        case QMetaType::Bool: return {value.toBool()};
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::UInt:
        case QMetaType::LongLong: return {std::int64_t(value.toLongLong())};
        // Of the integer types only this one can exceed the signed range: 9223372036854775807
        // stays an integer, while 9223372036854775808 becomes a double, where a plain cast would
        // turn it negative. Doubles that large may be rounded.
        case QMetaType::ULongLong: {
            const qulonglong number = value.toULongLong();
            if (number > qulonglong(std::numeric_limits<std::int64_t>::max())) return {double(number)};
            return {std::int64_t(number)};
        }
        case QMetaType::Double: return {value.toDouble()};
        case QMetaType::QString: return {value.toString().toStdString()};
        case QMetaType::QStringList: {
            ScriptValue::List list;
            for (const QString& text : value.toStringList()) list.push_back({text.toStdString()});
            return {std::move(list)};
        }
        case QMetaType::QVariantList: {
            ScriptValue::List list;
            for (const QVariant& item : value.toList()) list.push_back(scriptValue(item));
            return {std::move(list)};
        }
        case QMetaType::QVariantMap: {
            ScriptValue::Record record;
            const QVariantMap map = value.toMap();
            for (auto it = map.begin(); it != map.end(); ++it) record[it.key().toStdString()] = scriptValue(it.value());
            return {std::move(record)};
        }
        default: return {};
    }
}

}  // namespace

ScriptService::ScriptService(std::weak_ptr<automation::ScriptingStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {}

QString ScriptService::serviceName() {
    return QString::fromStdString(korvix_app::identity::AppIdentity::bundleID());
}

QString ScriptService::objectPath() { return QStringLiteral("/") + serviceName().replace(QLatin1Char('.'), QLatin1Char('/')); }

korvix::Status ScriptService::publish(QDBusConnection connection) {
    if (!connection.isConnected()) return korvix::fail(std::string("no session bus: ") + connection.lastError().message().toStdString());
    // ExportAllSlots offers the public slots under their C++ names, so renaming one changes the
    // bus interface; perform is no slot and is not offered.
    if (!connection.registerObject(objectPath(), this, QDBusConnection::ExportAllSlots))
        return korvix::fail(std::string("the script commands' object could not be registered"));
    // Taken last, so whoever sees the name appear on the bus finds the object already there.
    if (!connection.registerService(serviceName()))
        return korvix::fail("the bus name " + serviceName().toStdString() + " is taken: " +
                            connection.lastError().message().toStdString());
    return {};
}

// The slots call this on the same object, so the context Qt sets for a bus call still holds here;
// connection() and message() may be used only while calledFromDBus() is true. A call from within
// the process skips the user check.
QVariant ScriptService::perform(int command, const QVariantMap& arguments) {
    if (calledFromDBus()) {
        // The session bus is the user's own, but a bus may admit others: only the same user may script us.
        const auto sender = connection().interface()->serviceUid(message().service());
        // An invalid answer, as when the sender has already left the bus, refuses too. After
        // sendErrorReply Qt sends no normal reply, so the empty value returned does not reach the
        // caller.
        if (!sender.isValid() || sender.value() != ::getuid()) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only the user running Korvix may script it."));
            return {};
        }
    }
    // A missing "direct" leaves the optional empty, while one whose value has no script form fills
    // it with an empty ScriptValue.
    std::optional<ScriptValue> direct;
    std::map<std::string, ScriptValue> named;
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        if (it.key() == QLatin1String("direct"))
            direct = scriptValue(it.value());
        else
            named[it.key().toStdString()] = scriptValue(it.value());
    }
    // Held until the command is done, so the store cannot go away halfway; if it is already gone,
    // get() passes null.
    const auto store = store_.lock();
    const auto result = automation::performScriptCommand(ScriptCommand(command), direct, named, store.get());
    if (const auto* failure = std::get_if<automation::ScriptingFailure>(&result)) {
        if (calledFromDBus())
            sendErrorReply(serviceName() + QStringLiteral(".ScriptError"),
                           QString::number(failure->number) + QStringLiteral(": ") +
                               QString::fromStdString(failure->message));
        return {};
    }
    if (const auto* texts = std::get_if<std::vector<std::string>>(&result)) {
        QStringList list;
        for (const std::string& text : *texts) list << QString::fromStdString(text);
        return list;
    }
    // std::get throws if the result is none of the three kinds handled here, so a new alternative
    // needs its own branch above.
    return QString::fromStdString(std::get<std::string>(result));
}

QString ScriptService::SetLayout(const QVariantMap& a) { return perform(int(ScriptCommand::setLayout), a).toString(); }
QString ScriptService::ResetLayout(const QVariantMap& a) {
    return perform(int(ScriptCommand::resetLayout), a).toString();
}
QString ScriptService::ToggleLayoutFocus(const QVariantMap& a) {
    return perform(int(ScriptCommand::toggleLayoutFocus), a).toString();
}
QString ScriptService::ExitLayoutFocus(const QVariantMap& a) {
    return perform(int(ScriptCommand::exitLayoutFocus), a).toString();
}
QString ScriptService::ApplyProfile(const QVariantMap& a) {
    return perform(int(ScriptCommand::applyProfile), a).toString();
}
QStringList ScriptService::ListProfiles(const QVariantMap& a) {
    return perform(int(ScriptCommand::listProfiles), a).toStringList();
}
// The braces make an empty map and so choose the other overload; this one does not call itself.
QStringList ScriptService::ListProfiles() { return ListProfiles({}); }
QString ScriptService::CaptureDesk(const QVariantMap& a) {
    return perform(int(ScriptCommand::captureDesk), a).toString();
}
QString ScriptService::RestoreDesk(const QVariantMap& a) {
    return perform(int(ScriptCommand::restoreDesk), a).toString();
}

}  // namespace korvix_ui::scripting
