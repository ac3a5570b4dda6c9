// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/localservice.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>

namespace tebo::frame {
namespace {

bool sameName(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

LocalService::LocalService(DictionaryPath dictionaryPath, CardSize cardSize, QObject* parent)
    : QObject(parent),
      m_dictionaryPath(std::move(dictionaryPath)),
      m_cardSize(std::move(cardSize)) {}

LocalService::~LocalService() { stop(); }

bool LocalService::isRunning() const { return m_server && m_server->isListening(); }

bool LocalService::start(const QString& name, QString* error) {
    if (isRunning()) return true;
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500)) {
            if (error) *error = QStringLiteral("別のTEBO/Winがサービスを提供しています。");
            return false;
        }
    }
    // Nobody answers there: a socket file left behind is removed.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &LocalService::acceptConnections);
    if (!m_server->listen(name)) {
        if (error)
            *error = QStringLiteral("サービスを開始できません: %1").arg(m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

void LocalService::stop() {
    if (!m_server) return;
    m_waiting.clear();
    // The open conversations are children of the server and go with it.
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

void LocalService::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!service::peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const qint64 peer = service::peerProcess(socket->socketDescriptor());
        makeRoomFor(peer);
        m_waiting.push_back({socket, peer});
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // A request never completed is dropped; the timer goes with the socket.
        QTimer::singleShot(kRequestTimeLimitMs, socket, [this, socket] { drop(socket); });
        readRequest(socket);
    }
}

void LocalService::makeRoomFor(qint64 peer) {
    auto heldBy = [this](qint64 p) {
        return std::count_if(m_waiting.begin(), m_waiting.end(),
                             [p](const Waiting& w) { return w.peer == p; });
    };
    qint64 victim = peer;
    if (heldBy(peer) < kMaxWaitingPerPeer) {
        if (static_cast<int>(m_waiting.size()) < kMaxWaiting) return;
        // The whole bound is reached: the process that holds the most gives way.
        long most = 0;
        for (const Waiting& w : m_waiting)
            if (const long n = heldBy(w.peer); n > most) {
                most = n;
                victim = w.peer;
            }
    }
    for (const Waiting& w : m_waiting)
        if (w.peer == victim) {
            drop(w.socket);
            return;
        }
}

void LocalService::forget(QLocalSocket* socket) {
    std::erase_if(m_waiting, [socket](const Waiting& w) { return w.socket == socket; });
}

void LocalService::drop(QLocalSocket* socket) {
    forget(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void LocalService::readRequest(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState) return;
    if (!socket->canReadLine()) {
        // Bytes beyond the longest request without a line end: not a client of ours.
        if (socket->bytesAvailable() >= service::kMaxRequestBytes) drop(socket);
        return;
    }
    QByteArray line = socket->readLine(service::kMaxRequestBytes + 1);
    if (!line.endsWith('\n')) {
        drop(socket);
        return;
    }
    line.chop(1);
    // One conversation is one request: whatever follows it is not read.
    forget(socket);
    socket->disconnect(this);
    const std::optional<service::Request> request = service::parseRequest(line);
    if (!request) {
        drop(socket);
        return;
    }
    socket->write(answer(*request));
    socket->disconnectFromServer();
}

QByteArray LocalService::answer(const service::Request& request) const {
    if (request.kind == service::Request::CardSize) {
        const std::optional<QSize> size = m_cardSize ? m_cardSize() : std::nullopt;
        return size ? service::sizeAnswer(*size) : service::noDataAnswer();
    }
    // The pair is checked first, as a connection with other names is refused before any item
    // is asked for.
    if (!sameName(request.service, service::kServiceName) ||
        !sameName(request.topic, service::kTopicName))
        return service::refusedAnswer();
    if (!sameName(request.item, service::kDictionaryItem) || !m_dictionaryPath)
        return service::noDataAnswer();
    return service::dataAnswer(m_dictionaryPath());
}

}  // namespace tebo::frame
