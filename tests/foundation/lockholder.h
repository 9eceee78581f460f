#pragma once
// Another station in a process of its own: helper_lockholder, which takes record locks on a
// scratch database and answers one line per command.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

inline QString lockHolderProgram()
{
    return QStringLiteral(JAILCFG_HELPER_DIR "/helper_lockholder");
}

// How the other station reaches the record: the table as its statement names it and what
// its connection string adds after the data source; and, when set, what its process does
// before it runs the program (another account, another umask), and the helper program to
// start when not the one in the build folder (a copy another account can reach).
struct LockHolderWay
{
    QString table = QStringLiteral("CFGJUDGE");
    QString connectExtra;
    std::function<void()> inChild;
    QString helper;
};

// Starts a station holding record `key` of the database at db as user/computer/program,
// once it reports the lock. Null when it could not start or did not get the lock.
inline std::unique_ptr<QProcess> startLockHolder(const QString& db, const QString& key, const QString& user,
                                                 const QString& computer, const QString& program,
                                                 const LockHolderWay& way = {})
{
    auto p = std::make_unique<QProcess>();
    if (way.inChild) p->setChildProcessModifier(way.inChild);
    p->start(way.helper.isEmpty() ? lockHolderProgram() : way.helper,
             {QStringLiteral("hold"), db, key, user, computer, program, way.table, way.connectExtra});
    if (!p->waitForStarted(10000)) return nullptr;
    while (!p->canReadLine())
        if (!p->waitForReadyRead(20000)) return nullptr;
    if (p->readLine().trimmed() != "LOCKED") {
        p->waitForFinished(10000);
        return nullptr;
    }
    return p;
}

// Sends one command (post, cancel, ...) to a holder; true when it answers that it is done.
inline bool lockHolderCommand(QProcess& p, const QByteArray& cmd)
{
    p.write(cmd + '\n');
    while (!p.canReadLine())
        if (!p.waitForReadyRead(20000)) return false;
    return p.readLine().trimmed() == "DONE";
}

// Starts a station that holds the database's write transaction, with `statement` run in
// it, once it reports so; it commits after `ms` milliseconds, or with 0 when sent "commit".
// Null when it could not start or did not get the transaction.
inline std::unique_ptr<QProcess> startBusyHolder(const QString& db, int ms, const QString& statement)
{
    auto p = std::make_unique<QProcess>();
    p->start(lockHolderProgram(), {QStringLiteral("busy"), db, QString::number(ms), statement});
    if (!p->waitForStarted(10000)) return nullptr;
    while (!p->canReadLine())
        if (!p->waitForReadyRead(20000)) return nullptr;
    if (p->readLine().trimmed() != "BUSY") {
        p->waitForFinished(10000);
        return nullptr;
    }
    return p;
}
