#pragma once
// Another station in a process of its own: helper_lockholder, which takes record locks on a
// scratch database and answers one line per command.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

inline QString lockHolderProgram() { return QStringLiteral(JAILCFG_HELPER_DIR "/helper_lockholder"); }

// Starts a station holding record `key` of the database at db as user/computer/program,
// once it reports the lock. Null when it could not start or did not get the lock.
inline std::unique_ptr<QProcess> startLockHolder(const QString& db, const QString& key, const QString& user,
                                                 const QString& computer, const QString& program)
{
    auto p = std::make_unique<QProcess>();
    p->start(lockHolderProgram(), {QStringLiteral("hold"), db, key, user, computer, program});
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
