#include "platform/DsStoredProc.h"

#include "platform/DsSqlText.h"
#include "platform/SqlConnection.h"

#include <QSqlError>
#include <QSqlQuery>

StoredProcDataSet::StoredProcDataSet(QObject* owner) : DataSet(owner) {}

void StoredProcDataSet::setStoredProcName(const QString& name)
{
    const QString n = name.section(QLatin1Char(';'), 0, 0).trimmed();
    QString plain = n;
    plain.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (!n.isEmpty() && !DsSqlText::isIdentifier(plain))
        raiseError(QStringLiteral("Invalid stored procedure name '%1'").arg(name));
    close();
    m_procName = plain;
}

ProcParam* StoredProcDataSet::findProcParam(const QString& name)
{
    QString n = name;
    if (n.startsWith(QLatin1Char('@'))) n.remove(0, 1);
    for (ProcParam& p : m_procParams)
        if (p.name.compare(n, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

ProcParam& StoredProcDataSet::procParamByName(const QString& name)
{
    ProcParam* p = findProcParam(name);
    if (!p) raiseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

ProcParam& StoredProcDataSet::addProcParam(const QString& name, ParamDirection direction, const QVariant& value, int size)
{
    QString n = name;
    if (n.startsWith(QLatin1Char('@'))) n.remove(0, 1);
    if (!DsSqlText::isIdentifier(n) || n.contains(QLatin1Char('.')))
        raiseError(QStringLiteral("Invalid parameter name '%1'").arg(name));
    m_procParams.append(ProcParam{n, value, direction, size});
    return m_procParams.last();
}

void StoredProcDataSet::execProc()
{
    SqlConnection* c = connection();
    if (!c) raiseError(QStringLiteral("No connection assigned"));
    if (m_procName.isEmpty()) raiseError(QStringLiteral("No stored procedure name given"));
    if (c->serverKind() == ServerKind::Sqlite) {
        const EmbeddedProcedure* proc = EmbeddedServer::findProcedure(m_procName);
        if (!proc) raiseError(QStringLiteral("Could not find stored procedure '%1'").arg(m_procName));
        QSqlDatabase db = c->database();
        m_returnValue = (*proc)(db, m_procParams);
        return;
    }
    auto q = prepareServerCall(*c);
    if (!q->exec()) raiseError(q->lastError().text());
    m_returnValue = q->boundValue(0).toInt();
    for (int i = 0; i < m_procParams.size(); ++i)
        if (m_procParams[i].direction != ParamDirection::Input) m_procParams[i].value = q->boundValue(i + 1);
}

std::unique_ptr<QSqlQuery> StoredProcDataSet::prepareServerCall(SqlConnection& c)
{
    QStringList marks;
    for (int i = 0; i < m_procParams.size(); ++i) marks << QStringLiteral("?");
    auto q = std::make_unique<QSqlQuery>(c.database());
    q->setForwardOnly(true);
    const QString call = QStringLiteral("{? = call %1(%2)}").arg(m_procName, marks.join(QStringLiteral(", ")));
    if (!q->prepare(call)) raiseError(q->lastError().text());
    q->bindValue(0, 0, QSql::Out);
    for (int i = 0; i < m_procParams.size(); ++i) {
        const ProcParam& p = m_procParams[i];
        const QSql::ParamType t = p.direction == ParamDirection::Input ? QSql::In
                                  : p.direction == ParamDirection::Output ? QSql::Out
                                                                          : QSql::InOut;
        q->bindValue(i + 1, p.value, t);
    }
    return q;
}

void StoredProcDataSet::openResult()
{
    SqlConnection* c = connection();
    if (!c) raiseError(QStringLiteral("No connection assigned"));
    if (m_procName.isEmpty()) raiseError(QStringLiteral("No stored procedure name given"));
    if (c->serverKind() == ServerKind::Sqlite) {
        const EmbeddedRowProcedure* proc = EmbeddedServer::findRowProcedure(m_procName);
        if (!proc) {
            if (EmbeddedServer::findProcedure(m_procName))
                raiseError(QStringLiteral("Stored procedure '%1' returns no rows").arg(m_procName));
            raiseError(QStringLiteral("Could not find stored procedure '%1'").arg(m_procName));
        }
        QSqlDatabase db = c->database();
        ProcResultSet result;
        m_returnValue = (*proc)(db, m_procParams, result);
        openResultRows(result.columns, result.rows);
        return;
    }
    auto q = prepareServerCall(*c);
    if (!q->exec()) raiseError(q->lastError().text());
    openResultQuery(std::move(q));
}
