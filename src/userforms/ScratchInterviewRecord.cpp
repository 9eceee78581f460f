/*
 * Builds a throwaway SQLite database in its own temporary folder, creates one table from the given
 * field list, and opens a dataset on it standing on a freshly appended row with a new unique key.
 * Construction runs in a fixed order (file, connection, table, dataset), and the first failure
 * throws EKvException. The destructor undoes this in reverse: it discards the unposted row, closes
 * the dataset, and disconnects. The temporary folder, declared first, is destroyed last with the
 * object.
 */
#include "userforms/ScratchInterviewRecord.h"

#include "foundation/KvUniqueID.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/KvExceptions.h"
#include "platform/SqlConnection.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Maps a field kind to a column type; any kind not listed here becomes VARCHAR(255).
QString columnType(int kind)
{
    switch (kind) {
    case 2:
        return QStringLiteral("TEXT");
    case 3:
        return QStringLiteral("VARCHAR(5)");
    case 5:
        return QStringLiteral("BLOB");
    case 7:
        return QStringLiteral("DATETIME");
    default:
        return QStringLiteral("VARCHAR(255)");
    }
}

} // namespace

ScratchInterviewRecord::ScratchInterviewRecord(const QList<QPair<QString, int>>& fields)
{
    // QTemporaryDir is invalid when its folder could not be created.
    if (!m_dir.isValid()) throw EKvException(QStringLiteral("No temporary folder for the interview record."));
    // The embedded server opens existing files only: an empty file is a new database.
    const QString file = m_dir.filePath(QStringLiteral("interview.db"));
    // Opening for writing creates the empty file, which is closed again when this if statement's
    // scope ends.
    if (QFile f(file); !f.open(QIODevice::WriteOnly))
        throw EKvException(QStringLiteral("No temporary database for the interview record."));
    m_connection = std::make_unique<SqlConnection>();
    m_connection->setObjectName(QStringLiteral("dbScratchInterview"));
    m_connection->setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + file);
    m_connection->connect();

    // Column names come from the form type's configured fields: only plain identifiers
    // reach the statement, each once.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
    // UNIQUEKEY and BookNo always come first; BookNo also heads m_columns, while UNIQUEKEY is
    // never listed there.
    QStringList defs = {QStringLiteral("UNIQUEKEY VARCHAR(22) NOT NULL PRIMARY KEY"),
                        QStringLiteral("BookNo VARCHAR(20)")};
    m_columns = {QStringLiteral("BookNo")};
    for (const auto& [name, kind] : fields) {
        // Names failing the pattern are dropped without notice, for example ones with spaces or
        // quotes, a leading digit, or more than 128 characters.
        if (!plain.match(name).hasMatch()) continue;
        // Duplicates are compared case-insensitively, as SQLite treats column names, so "bookno"
        // or a second "Amount" spelt "AMOUNT" is skipped, and UNIQUEKEY cannot be redefined.
        bool seen = name.compare(QLatin1String("UNIQUEKEY"), Qt::CaseInsensitive) == 0;
        for (const QString& c : std::as_const(m_columns))
            seen = seen || c.compare(name, Qt::CaseInsensitive) == 0;
        if (seen) continue;
        m_columns << name;
        // The name is also quoted, so a plain identifier that is an SQL keyword still makes a
        // valid column.
        defs << QStringLiteral("\"%1\" %2").arg(name, columnType(kind));
    }
    QSqlQuery q(m_connection->database());
    if (!q.exec(QStringLiteral("CREATE TABLE InterviewRecord (%1)").arg(defs.join(QStringLiteral(", ")))))
        throw EKvException(q.lastError().text());

    m_dataSet = std::make_unique<DataSet>();
    m_dataSet->setObjectName(QStringLiteral("tblInterviewRecord"));
    m_dataSet->setConnection(m_connection.get());
    m_dataSet->setSql(QStringLiteral("SELECT * FROM InterviewRecord"));
    m_dataSet->setUpdateTableName(QStringLiteral("InterviewRecord"));
    m_dataSet->setKeyFields(QStringLiteral("UNIQUEKEY"));
    m_dataSet->open();
    // append puts the dataset in insert state on a new row; the key is set at once so that row can
    // be posted under its primary key.
    m_dataSet->append();
    m_dataSet->fieldByName(QStringLiteral("UNIQUEKEY"))->setAsString(CreateUniqueKey());
}

ScratchInterviewRecord::~ScratchInterviewRecord()
{
    if (m_dataSet) {
        // A row still being inserted or edited is discarded rather than written before the dataset
        // closes.
        if (m_dataSet->state() == DataSetState::Insert || m_dataSet->state() == DataSetState::Edit)
            m_dataSet->cancel();
        m_dataSet->close();
    }
    // The dataset is released before the connection it uses is disconnected.
    m_dataSet.reset();
    if (m_connection) m_connection->disconnect();
}
