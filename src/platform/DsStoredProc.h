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
    ProcParam& procParamByName(const QString& name);  // raises "Parameter 'X' not found"
    ProcParam& addProcParam(const QString& name, ParamDirection direction = ParamDirection::Input,
                            const QVariant& value = {}, int size = 0);

    // Runs the procedure; output parameters and returnValue() are filled afterwards.
    void execProc();
    int returnValue() const { return m_returnValue; }

private:
    QString m_procName;
    QList<ProcParam> m_procParams;
    int m_returnValue = 0;
};
