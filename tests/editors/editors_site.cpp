#include "editors_site.h"

#include "app/dmVARDO.h"
#include "foundation/KorvelCfg.h"
#include "server/EmbeddedServerInstall.h"
#include "server/Passwords.h"
#include "server/RoutinesCommon.h"
#include "server/SiteAdmin.h"
#include "settings/dmMastCfg.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUuid>

EditorSite::EditorSite(bool demo)
{
    InstallEmbeddedServer();
    Passwords::setMinimumHashCostForTests();
    const SiteAdmin::InitResult site = SiteAdmin::initSite(m_dir.filePath(QStringLiteral("site")), demo);
    m_ini = site.files.iniFile;
    m_dbFile = site.files.databaseFile;
    SiteSearchEnvironment env;
    env.korvelIniVariable = m_ini;
    KorvelCfg::setDefaultSearchEnvironment(env);
    qputenv("KORVEL_INI", m_ini.toLocal8Bit());

    m_connection = QStringLiteral("editor-site-") + QUuid::createUuid().toString(QUuid::Id128);
    m_db = SiteAdmin::openSite(site.files, m_connection);

    m_mastCfg = std::make_unique<TdtmMastCfg>(nullptr);
    dtmMastCfg = m_mastCfg.get();
    m_vardo = std::make_unique<TdtmVARDO>(nullptr, m_ini);
    dtmVARDO = m_vardo.get();
}

EditorSite::~EditorSite()
{
    m_vardo.reset();
    dtmVARDO = nullptr;
    m_mastCfg.reset();
    dtmMastCfg = nullptr;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
    KorvelCfg::setDefaultSearchEnvironment(std::nullopt);
    qunsetenv("KORVEL_INI");
}

void EditorSite::exec(const QString& sql, const QVariantList& params)
{
    Routines::exec(m_db, sql, params);
}

QVariant EditorSite::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = Routines::exec(m_db, sql, params);
    return q.next() ? q.value(0) : QVariant();
}

std::shared_ptr<bool> onNextModal(std::function<void(QDialog*)> action)
{
    auto found = std::make_shared<bool>(false);
    QTimer::singleShot(0, qApp, [action, found] {
        // The list windows are modal themselves; the dialog sought is the one above them.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->inherits("TfrmCodeTableList")) dialog = nullptr;
        if (!dialog) return;
        *found = true;
        action(dialog);
        if (dialog->isVisible()) dialog->reject();
    });
    return found;
}

QWidget* fieldControl(QDialog* dialog, const QString& field)
{
    for (const char* prefix : {"rv", "ed", "chk", "cbo"})
        if (auto* w = dialog->findChild<QWidget*>(QString::fromLatin1(prefix) + field)) return w;
    return nullptr;
}

void typeInto(QWidget* control, const QString& text)
{
    auto* e = qobject_cast<QLineEdit*>(control);
    if (!e) {
        qWarning("not a line edit: %s", qPrintable(control ? control->objectName() : QStringLiteral("(none)")));
        return;
    }
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}
