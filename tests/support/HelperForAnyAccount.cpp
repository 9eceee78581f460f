/*
 * Copies a helper program into a fresh temporary folder and opens that folder and the copy to
 * other accounts, leaving the path empty when any step fails.
 */
#include "HelperForAnyAccount.h"

#include <QFile>
#include <QFileInfo>

HelperForAnyAccount::HelperForAnyAccount(const QString& program)
{
    if (!m_dir.isValid()) return;
    // The owner keeps write access; group and others get only read and execute, on both the folder
    // and the copy.
    const QFileDevice::Permissions everyoneRuns =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    const QString copy = m_dir.filePath(QFileInfo(program).fileName());
    if (!QFile::setPermissions(m_dir.path(), everyoneRuns) || !QFile::copy(program, copy) ||
        !QFile::setPermissions(copy, everyoneRuns))
        return;
    m_path = copy;
}
