/*
 * Runs a named stored procedure in one of two ways. On the embedded SQLite server, it looks up a
 * procedure registered by name and calls it with the parameter list. Elsewhere it prepares an ODBC
 * call escape, binding the return value at position 0 and each parameter after it. execProc runs a
 * call that returns no rows and writes output values back into m_procParams; openResult hands the
 * returned rows to the dataset. On the ODBC path, text outputs are padded to their declared size
 * before the call and trimmed of trailing blanks after it.
 */
#include "platform/DsStoredProc.h"

#include "platform/DsSqlText.h"
#include "platform/SqlConnection.h"

#include <QSqlError>
#include <QSqlQuery>

StoredProcDataSet::StoredProcDataSet(QObject* owner) : DataSet(owner)
{
}

void StoredProcDataSet::setStoredProcName(const QString& name)
{
    // Text after ";" is dropped and brackets are removed, so "[dbo].[Get];1" becomes "dbo.Get". An
    // empty name is accepted and clears the procedure. The dataset is closed before the name
    // changes.
    const QString n = name.section(QLatin1Char(';'), 0, 0).trimmed();
    QString plain = n;
    plain.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (!n.isEmpty() && !DsSqlText::isIdentifier(plain))
        raiseError(QStringLiteral("Invalid stored procedure name '%1'").arg(name));
    close();
    m_procName = plain;
}

// A leading "@" is ignored and names compare case-insensitively. The pointer aims into
// m_procParams and may not survive a later addProcParam.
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

ProcParam& StoredProcDataSet::addProcParam(const QString& name, ParamDirection direction,
                                           const QVariant& value, int size)
{
    QString n = name;
    if (n.startsWith(QLatin1Char('@'))) n.remove(0, 1);
    // Unlike a procedure name, a parameter name may not be dotted. A name already present is added
    // again, and lookups return the first one.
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
    // Slot 0 holds the return value. Every parameter that is not Input is read back from its slot,
    // i + 1.
    m_returnValue = q->boundValue(0).toInt();
    for (int i = 0; i < m_procParams.size(); ++i)
        if (m_procParams[i].direction != ParamDirection::Input)
            m_procParams[i].value = serverAnswer(m_procParams[i], q->boundValue(i + 1));
}

QVariant StoredProcDataSet::serverBinding(const ProcParam& p)
{
    // Qt's ODBC driver sizes the answer buffer of an in/out text from the value passed in,
    // so a text output is bound at its declared width: the value padded with blanks
    // (trailing blanks do not change a comparison on SQL Server).
    if (p.direction == ParamDirection::Input || p.direction == ParamDirection::ReturnValue || p.size <= 0)
        return p.value;
    // A null or invalid value counts as text, so with size 10 it becomes 10 blanks, and "AB"
    // becomes "AB" plus 8 blanks. Values already at least size long are passed unchanged.
    const bool text = !p.value.isValid() || p.value.isNull() || p.value.typeId() == QMetaType::QString;
    if (!text) return p.value;
    const QString v = p.value.toString();
    return v.size() >= p.size ? v : v + QString(p.size - v.size(), QLatin1Char(' '));
}

QVariant StoredProcDataSet::serverAnswer(const ProcParam& p, const QVariant& answer)
{
    // Only text answers of parameters with a declared size are trimmed: "AB        " gives "AB".
    if (p.size <= 0 || answer.typeId() != QMetaType::QString) return answer;
    QString v = answer.toString();
    qsizetype end = v.size();
    while (end > 0 && v.at(end - 1) == QLatin1Char(' '))
        --end;
    v.truncate(end);
    return v;
}

std::unique_ptr<QSqlQuery> StoredProcDataSet::prepareServerCall(SqlConnection& c)
{
    QStringList marks;
    for (int i = 0; i < m_procParams.size(); ++i)
        marks << QStringLiteral("?");
    auto q = std::make_unique<QSqlQuery>(c.database());
    q->setForwardOnly(true);
    const QString call =
        QStringLiteral("{? = call %1(%2)}").arg(m_procName, marks.join(QStringLiteral(", ")));
    if (!q->prepare(call)) raiseError(q->lastError().text());
    q->bindValue(0, 0, QSql::Out);
    for (int i = 0; i < m_procParams.size(); ++i) {
        const ProcParam& p = m_procParams[i];
        // ReturnValue parameters fall to the last case and are bound InOut.
        const QSql::ParamType t = p.direction == ParamDirection::Input    ? QSql::In
                                  : p.direction == ParamDirection::Output ? QSql::Out
                                                                          : QSql::InOut;
        q->bindValue(i + 1, serverBinding(p), t);
    }
    // Handed out as a unique_ptr so that openResultQuery can take ownership of the query that was
    // run.
    return q;
}

void StoredProcDataSet::openResult()
{
    SqlConnection* c = connection();
    if (!c) raiseError(QStringLiteral("No connection assigned"));
    if (m_procName.isEmpty()) raiseError(QStringLiteral("No stored procedure name given"));
    if (c->serverKind() == ServerKind::Sqlite) {
        const EmbeddedRowProcedure* proc = EmbeddedServer::findRowProcedure(m_procName);
        // A procedure registered only without rows gets its own error, separate from an unknown
        // name.
        if (!proc) {
            if (EmbeddedServer::findProcedure(m_procName))
                raiseError(QStringLiteral("Stored procedure '%1' returns no rows").arg(m_procName));
            raiseError(QStringLiteral("Could not find stored procedure '%1'").arg(m_procName));
        }
        QSqlDatabase db = c->database();
        ProcResultSet result;
        m_returnValue = (*proc)(db, m_procParams, result);
        // The embedded procedure fills the column names and rows of result, which become the
        // dataset's rows.
        openResultRows(result.columns, result.rows);
        return;
    }
    auto q = prepareServerCall(*c);
    if (!q->exec()) raiseError(q->lastError().text());
    openResultQuery(std::move(q));
}
