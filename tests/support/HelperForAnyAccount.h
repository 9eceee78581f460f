#pragma once
// A copy of a helper program that another account can start. The build folder may sit
// where only this account can reach it (a clone in a private temporary folder); a test
// that runs a helper under another user id starts this copy instead, which lies in a
// folder of the temporary directory open to every account.
#include <QString>
#include <QTemporaryDir>

class HelperForAnyAccount
{
public:
    explicit HelperForAnyAccount(const QString& program);
    // The copy's path; empty when it could not be made.
    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
