#include "vardo_site.h"

#include "foundation/KvUniqueID.h"
#include "platform/EmbeddedServer.h"
#include "server/EmbeddedServerInstall.h"
#include "server/SiteAdmin.h"
#include "server/SiteSchema.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {
[[noreturn]] void fail(const QString& what)
{
    qFatal("vardo site: %s", qPrintable(what));
}
}  // namespace

VardoSite::VardoSite()
{
    InstallEmbeddedServer();
    if (!m_dir.isValid()) fail(QStringLiteral("no temporary folder"));
    QDir(m_dir.path()).mkdir(QStringLiteral("Korvel.Cfg"));
    m_ini = m_dir.filePath(QStringLiteral("Korvel.Cfg/Korvel.ini"));
    m_db = m_dir.filePath(QStringLiteral("Korvel.Cfg/site.db"));
    SiteSchema::migrate(m_db);

    m_connection = QStringLiteral("vardo-site-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_db);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) fail(db.lastError().text());
    EmbeddedServer::prepareConnection(db);
    for (const QString& id : SiteAdmin::programIds())
        exec(QStringLiteral("INSERT INTO ConnectLib (ProgramID, ConnString, UseInitial, UNIQUEKEY) VALUES (?, '', 1, ?)"),
             {id, CreateUniqueKey()});

    QFile ini(m_ini);
    if (!ini.open(QIODevice::WriteOnly)) fail(QStringLiteral("cannot write ") + m_ini);
    ini.write("[DataProvider]\r\nConnStr=Provider=SQLite;Data Source=site.db\r\n");
}

VardoSite::~VardoSite()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString VardoSite::configFolder() const
{
    return m_dir.filePath(QStringLiteral("Korvel.Cfg"));
}

void VardoSite::exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.prepare(sql)) fail(q.lastError().text() + QStringLiteral(": ") + sql);
    for (const QVariant& p : params) q.addBindValue(p);
    if (!q.exec()) fail(q.lastError().text() + QStringLiteral(": ") + sql);
}

QVariant VardoSite::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.prepare(sql)) fail(q.lastError().text() + QStringLiteral(": ") + sql);
    for (const QVariant& p : params) q.addBindValue(p);
    if (!q.exec()) fail(q.lastError().text() + QStringLiteral(": ") + sql);
    return q.next() ? q.value(0) : QVariant();
}

QHash<QString, int> VardoSite::textWidths(const QString& table)
{
    QHash<QString, int> widths;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(QString(table).remove(QLatin1Char('\'')))))
        fail(q.lastError().text());
    static const QRegularExpression re(QStringLiteral("CHAR\\((\\d+)\\)"), QRegularExpression::CaseInsensitiveOption);
    while (q.next()) {
        const auto m = re.match(q.value(1).toString());
        if (m.hasMatch()) widths.insert(q.value(0).toString().toUpper(), m.captured(1).toInt());
    }
    return widths;
}

void VardoSite::writeSiteFile(const QString& name, const QByteArray& content)
{
    const QDir dir(configFolder());
    for (const QString& e : dir.entryList(QDir::Files))
        if (e.compare(name, Qt::CaseInsensitive) == 0) QFile::remove(dir.filePath(e));
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly)) fail(QStringLiteral("cannot write ") + name);
    f.write(content);
}
