#pragma once
// A stored-procedure call. On SQL Server the procedure runs in the database; on the
// embedded server the server layer's C++ routine of that name answers (EmbeddedServer).
#include "platform/DataSet.h"
#include "platform/EmbeddedServer.h"

class StoredProcDataSet : public DataSet
{
    Q_OBJECT
public:
    explicit StoredProcDataSet(QObject* owner = nullptr);

    QString storedProcName() const { return m_procName; }
    void setStoredProcName(const QString& name);

    // The call's parameters in the procedure's order (without RETURN_VALUE).
    QList<ProcParam>& procParams() { return m_procParams; }
    ProcParam* findProcParam(const QString& name);
    ProcParam& procParamByName(const QString& name); // raises "Parameter 'X' not found"
    ProcParam& addProcParam(const QString& name, ParamDirection direction = ParamDirection::Input,
                            const QVariant& value = {}, int size = 0);

    // Runs the procedure; output parameters and returnValue() are filled afterwards.
    void execProc();
    int returnValue() const { return m_returnValue; }

    // open() runs the procedure and shows the rows it returns (its result set). On the
    // embedded server the procedure's routine gives them, and output parameters and
    // returnValue() are filled at once; on SQL Server they are the ODBC call's rows, read
    // as the dataset scrolls (the server sends output values only after the rows, so
    // they are not read back there). A procedure that returns no rows cannot be opened.

    // How a parameter is bound for the SQL Server call: in/out and output texts at their
    // declared width (size), padded with blanks, so that the driver's answer buffer can
    // hold the procedure's answer; and how the answer is read back (the padding dropped).
    static QVariant serverBinding(const ProcParam& p);
    static QVariant serverAnswer(const ProcParam& p, const QVariant& answer);

protected:
    void openResult() override;

private:
    // The ODBC call escape with a return value and one marker per parameter, bound.
    std::unique_ptr<QSqlQuery> prepareServerCall(SqlConnection& c);

    QString m_procName;
    QList<ProcParam> m_procParams;
    int m_returnValue = 0;
};
