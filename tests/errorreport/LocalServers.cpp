#include "LocalServers.h"

#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <cctype>

struct LocalServer::Impl
{
    Kind kind;
    QString cert, key;
    QThread thread;
    QTcpServer* server = nullptr;
    quint16 port = 0;
    mutable QMutex mutex;
    QByteArray received;
    int completed = 0;

    void record(const QByteArray& bytes)
    {
        QMutexLocker lock(&mutex);
        received += bytes;
    }
    void done()
    {
        QMutexLocker lock(&mutex);
        ++completed;
    }

    void serveHttp(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            const QByteArray bytes = socket->readAll();
            record(bytes);
            *buffer += bytes;
            if (!buffer->isEmpty() && !std::isalpha(static_cast<unsigned char>(buffer->at(0)))) {
                // Not HTTP (a TLS handshake): refused as a plain server does.
                socket->write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            qsizetype length = 0;
            for (const QByteArray& line : buffer->left(end).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (buffer->size() < end + 4 + length) return;
            done(); // counted before the client can see the answer
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK");
            socket->flush();
            buffer->clear();
            socket->disconnectFromHost();
        });
    }

    void serveSmtp(QTcpSocket* socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        auto inData = std::make_shared<bool>(false);
        auto inAuth = std::make_shared<bool>(false);
        socket->write("220 localhost ESMTP test\r\n");
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, inData, inAuth] {
            const QByteArray bytes = socket->readAll();
            record(bytes);
            *buffer += bytes;
            while (true) {
                if (*inData) {
                    const qsizetype end = buffer->indexOf("\r\n.\r\n");
                    if (end < 0) return;
                    buffer->remove(0, end + 5);
                    *inData = false;
                    done(); // counted before the client can see the answer
                    socket->write("250 accepted\r\n");
                    continue;
                }
                const qsizetype eol = buffer->indexOf("\r\n");
                if (eol < 0) return;
                const QByteArray line = buffer->left(eol).toUpper();
                buffer->remove(0, eol + 2);
                if (*inAuth) {
                    *inAuth = false;
                    socket->write("235 ok\r\n");
                } else if (line.startsWith("EHLO"))
                    socket->write("250-localhost\r\n250 AUTH PLAIN\r\n");
                else if (line.startsWith("DATA")) {
                    *inData = true;
                    socket->write("354 go ahead\r\n");
                } else if (line.startsWith("QUIT")) {
                    socket->write("221 bye\r\n");
                    socket->disconnectFromHost();
                } else if (line.startsWith("AUTH") && line.simplified().count(' ') == 1) {
                    *inAuth = true; // the credentials follow on a line of their own
                    socket->write("334 \r\n");
                } else if (line.startsWith("AUTH"))
                    socket->write("235 ok\r\n");
                else
                    socket->write("250 ok\r\n");
            }
        });
    }
};

LocalServer::LocalServer(Kind kind, const QString& certificateFile, const QString& keyFile) : d(new Impl)
{
    d->kind = kind;
    d->cert = certificateFile;
    d->key = keyFile;
    QSemaphore ready;
    QObject::connect(&d->thread, &QThread::started, [this, &ready] {
        Impl* impl = d.get();
        if (impl->kind == Kind::Https) {
            auto* ssl = new QSslServer;
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            QFile c(impl->cert), k(impl->key);
            c.open(QIODevice::ReadOnly);
            k.open(QIODevice::ReadOnly);
            config.setLocalCertificate(QSslCertificate(c.readAll()));
            config.setPrivateKey(QSslKey(k.readAll(), QSsl::Rsa));
            ssl->setSslConfiguration(config);
            impl->server = ssl;
        } else {
            impl->server = new QTcpServer;
        }
        QObject::connect(impl->server, &QTcpServer::pendingConnectionAvailable, impl->server, [impl] {
            while (QTcpSocket* socket = impl->server->nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                if (impl->kind == Kind::Smtp)
                    impl->serveSmtp(socket);
                else
                    impl->serveHttp(socket);
            }
        });
        impl->server->listen(QHostAddress::LocalHost, 0);
        impl->port = impl->server->serverPort();
        ready.release();
    });
    d->thread.start();
    ready.acquire();
}

LocalServer::~LocalServer()
{
    QMetaObject::invokeMethod(
        d->server, [this] { delete d->server; }, Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

quint16 LocalServer::port() const
{
    return d->port;
}

QByteArray LocalServer::received() const
{
    QMutexLocker lock(&d->mutex);
    return d->received;
}

int LocalServer::completed() const
{
    QMutexLocker lock(&d->mutex);
    return d->completed;
}

bool LocalServer::makeCertificate(const QString& folder, QString* certificateFile, QString* keyFile)
{
    *certificateFile = folder + QStringLiteral("/cert.pem");
    *keyFile = folder + QStringLiteral("/key.pem");
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
             QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost"),
             QStringLiteral("-keyout"), *keyFile, QStringLiteral("-out"), *certificateFile});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
