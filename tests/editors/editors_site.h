#pragma once
// A temporary embedded site for the code-table editor tests: a site folder made by the
// server layer's administration (optionally with the demonstration data), found through
// the site search, with the master configuration and configuration data modules created
// over it and published through their globals, as the program does at start-up.
//
// Also: acting on the next modal window without blocking, and finding a field's control
// in an edit window or record-view dialog.
#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <memory>

class TdtmMastCfg;
class TdtmVARDO;

class EditorSite
{
public:
    explicit EditorSite(bool demo = false);
    ~EditorSite();
    EditorSite(const EditorSite&) = delete;
    EditorSite& operator=(const EditorSite&) = delete;

    QString iniFile() const { return m_ini; }
    QString databaseFile() const { return m_dbFile; }
    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }

private:
    QTemporaryDir m_dir;
    QString m_ini;
    QString m_dbFile;
    QString m_connection;
    QSqlDatabase m_db;
    std::unique_ptr<TdtmMastCfg> m_mastCfg;
    std::unique_ptr<TdtmVARDO> m_vardo;
};

// Runs action on the next modal dialog once its event loop runs. A dialog the action
// leaves open is rejected, so a failing check inside never leaves the test waiting.
// Returns a flag that tells whether a dialog was found.
std::shared_ptr<bool> onNextModal(std::function<void(QDialog*)> action);

// The control of a field in an edit window ("ed"/"chk"/"cbo" + field) or a record-view
// dialog ("rv" + field).
QWidget* fieldControl(QDialog* dialog, const QString& field);
// Replaces the text of a line edit control by typing.
void typeInto(QWidget* control, const QString& text);
