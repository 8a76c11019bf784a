#include "app/ui/single_instance/hand_off.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QLocalSocket>
#include <memory>

#include "app/core/automation/deep_link.h"
#include "app/core/identity/app_identity.h"

namespace korvix_ui::single_instance {

namespace {

// Whether the peer at the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return credentials.uid == ::getuid();
}

}  // namespace

std::filesystem::path handOffPath(const std::filesystem::path& runtime, uid_t uid) {
    return runtime / ("korvix-" + std::to_string(uid) + ".handoff");
}

HandOffServer::HandOffServer(std::function<void(std::string)> onURL, QObject* parent)
    : QObject(parent), onURL_(std::move(onURL)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&server_, &QLocalServer::newConnection, this, [this] { accept(); });
}

korvix::Status HandOffServer::listen(const std::filesystem::path& path) {
    QString name = QString::fromStdString(path.string());
    QLocalServer::removeServer(name);
    if (!server_.listen(name))
        return korvix::fail("cannot listen for other copies at " + path.string() + ": " +
                            server_.errorString().toStdString());
    return {};
}

void HandOffServer::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto received = std::make_shared<QByteArray>();
        auto finish = [this, socket, received] {
            if (received->isNull()) return;  // already handled
            QByteArray text = *received;
            *received = QByteArray();
            socket->deleteLater();
            for (const QByteArray& line : text.split('\n')) {
                std::string url = line.trimmed().toStdString();
                // Parsed again on its way to the store; a line that is no link of ours goes no further.
                if (!url.empty() && korvix_app::automation::KorvixDeepLink::parse(url)) onURL_(std::move(url));
            }
        };
        received->reserve(256);
        *received = QByteArray("");
        QObject::connect(socket, &QLocalSocket::readyRead, this, [socket, received] {
            if (received->isNull()) return;
            qint64 room = maximumMessage - received->size();
            if (room <= 0) {
                socket->readAll();
                return;
            }
            received->append(socket->read(room));
        });
        QObject::connect(socket, &QLocalSocket::disconnected, this, finish);
    }
}

bool handOff(const std::filesystem::path& path, const std::vector<std::string>& urls,
             std::chrono::milliseconds deadline) {
    std::vector<std::string> links = urls;
    if (links.empty()) links.push_back(korvix_app::identity::AppIdentity::urlScheme() + "://settings");
    QByteArray message;
    for (const std::string& link : links) {
        if (link.find('\n') != std::string::npos) continue;
        message.append(link.c_str()).append('\n');
    }
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path.string()));
    const int wait = int(deadline.count() / 2);
    if (!socket.waitForConnected(wait)) return false;
    socket.write(message.left(HandOffServer::maximumMessage));
    bool written = socket.waitForBytesWritten(wait) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(wait);
    return written;
}

}  // namespace korvix_ui::single_instance
