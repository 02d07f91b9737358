// The running instance and a second start talk over a local socket beside
// the single-instance lock: the second start hands over the files it was
// asked to open, the first opens them.

#include "platform/platform.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace platform {

namespace {

// Far beyond any list of paths a file manager hands over; a peer that sends
// more is cut off instead of growing the buffer without end.
constexpr qint64 kMaxMessageBytes = 1 << 20;
const char kAcknowledge = '\1';

} // namespace

QString InstanceSocketPath()
{
    QString path = SingleInstanceLockPath();
    path.chop(int(qstrlen(".lock")));
    return path + QStringLiteral(".socket");
}

InstanceListener::InstanceListener(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    const QString path = InstanceSocketPath();
    // The caller holds the lock, so no other instance is listening there.
    QLocalServer::removeServer(path);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path))
        return;
    connect(m_server, &QLocalServer::newConnection, this, &InstanceListener::Accept);
}

InstanceListener::~InstanceListener()
{
    if (m_server->isListening()) {
        m_server->close();
        QFile::remove(InstanceSocketPath());
    }
}

bool InstanceListener::IsListening() const
{
    return m_server->isListening();
}

void InstanceListener::Accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.setVersion(QDataStream::Qt_6_0);
            in.startTransaction();
            QStringList paths;
            in >> paths;
            if (!in.commitTransaction()) {
                if (socket->bytesAvailable() > kMaxMessageBytes)
                    socket->abort();
                return;
            }
            socket->write(&kAcknowledge, 1);
            socket->flush();
            socket->disconnectFromServer();
            emit pathsReceived(paths);
        });
    }
}

bool SendPathsToRunningInstance(const QStringList &paths, int timeoutMs)
{
    const QString path = InstanceSocketPath();
    QElapsedTimer clock;
    clock.start();
    auto left = [&] { return int(qMax<qint64>(0, timeoutMs - clock.elapsed())); };

    QLocalSocket socket;
    for (;;) {
        // In /tmp another user could have put a socket of theirs there.
        const QFileInfo info(path);
        if (info.exists() && info.ownerId() == ::getuid()) {
            socket.connectToServer(path);
            if (socket.waitForConnected(qMin(left(), 500)))
                break;
            socket.abort();
        }
        // The running instance takes the lock before it listens.
        if (left() == 0)
            return false;
        QThread::msleep(50);
    }

    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << paths;
    socket.write(message);
    if (!socket.waitForBytesWritten(qMax(left(), 1)))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(qMax(left(), 1)))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kAcknowledge;
}

} // namespace platform
