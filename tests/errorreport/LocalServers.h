#pragma once
// Small servers on 127.0.0.1 for the sending tests, each on a thread of its own (the
// sender blocks the test's thread): HTTP and HTTPS answering every request 200 once the
// whole body has arrived, and an SMTP responder that accepts one message per DATA. They
// record everything they receive.
#include <QByteArray>
#include <QString>
#include <memory>

class LocalServer
{
public:
    enum class Kind
    {
        Http,
        Https, // needs certificate and key files (PEM)
        Smtp
    };
    LocalServer(Kind kind, const QString& certificateFile = {}, const QString& keyFile = {});
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    quint16 port() const;
    QByteArray received() const; // all bytes received so far, connections one after another
    int completed() const;       // requests answered (HTTP) or messages accepted (SMTP)

    // A self-signed certificate for "localhost" made with the openssl program into folder;
    // false when openssl is not there.
    static bool makeCertificate(const QString& folder, QString* certificateFile, QString* keyFile);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
