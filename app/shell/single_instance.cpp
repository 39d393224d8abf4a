/*
 * Lets the lock decide which process serves and which one merely asks. A process that finds the
 * lock taken sends one line over the socket and turns the one-line answer into an outcome; the one
 * that goes on stores the callback, listens, and answers from its result. Release undoes this,
 * socket first and lock last, and also runs from the destructor, so it copes with a missing server
 * and a lock not held.
 */
#include "app/shell/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace corvexa {

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr int kAnswerWaitMs = 3000;

}  // namespace

SingleInstance::SingleInstance(const QString& folder)
    : socketPath_(folder + QStringLiteral("/corvexa.sock")),
      lock_(std::make_unique<QLockFile>(folder + QStringLiteral("/corvexa.lock"))) {
    // A lock is stale only when its process is gone, never by its age.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    Release();
}

SingleInstance::Outcome SingleInstance::Start(std::function<bool()> raise) {
    raise_ = std::move(raise);
    if (!lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError) {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (!socket.waitForConnected(kAnswerWaitMs)) return Outcome::NoAnswer;
        socket.write(kShowRequest);
        socket.waitForBytesWritten(kAnswerWaitMs);
        // The limit applies to each wait, not to the sum: the loop ends with a whole line, or once
        // 3 seconds bring no bytes or the peer closes.
        while (!socket.canReadLine() && socket.waitForReadyRead(kAnswerWaitMs)) {
        }
        const QByteArray answer = socket.readLine().trimmed();
        if (answer == "raised") return Outcome::HandedOver;
        return answer == "no-window" ? Outcome::NotRaised : Outcome::NoAnswer;
    }
    // Holding the lock, or unable to make one at all: go on as the first instance.
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // On Unix a crashed process leaves its socket file behind, and listen would fail on the name.
    QLocalServer::removeServer(socketPath_);
    server_->listen(socketPath_);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
    return Outcome::First;
}

void SingleInstance::OnConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) return;
            const QByteArray request = socket->readLine();
            if (request != kShowRequest) return socket->disconnectFromServer();
            const bool raised = raise_ && raise_();
            socket->write(raised ? "raised\n" : "no-window\n");
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

void SingleInstance::Release() {
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
    if (lock_->isLocked()) lock_->unlock();
}

}  // namespace corvexa
