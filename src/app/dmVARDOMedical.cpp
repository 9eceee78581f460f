// Medical settings in the configuration data module (see dmVARDOMedical.h).
#include "app/dmVARDOMedical.h"

#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "platform/DataSource.h"

using VardoCatalogue::Decl;

void TVardoMedical::Create()
{
    TdtmVARDO& m = Module();
    tblCFGMedication = m.Table("tblCFGMedication", "dsCFGMedication", dsCFGMedication, m.dbJail,
                               QStringLiteral("CFGMEDICATION"));
    Decl(tblCFGMedication)
        .str("MEDICATIONNAME", 30)
        .str("MEDICATIONNO", 15)
        .uniqueKey()
        .money("COST")
        .str("MEDICATIONDESCR", 50)
        .str("MEDICATIONPURPOSE", 50);

    tblCFGMedInteract = m.Table("tblCFGMedInteract", "dsCFGMedInteract", dsCFGMedInteract, m.dbJail,
                                QStringLiteral("CFGMEDINTERACTION"));
    Decl(tblCFGMedInteract)
        .str("INTERACTNO", 15)
        .str("INTERACTNAME", 30)
        .str("MEDICATIONNO", 15)
        .str("MEDICATIONNAME", 30)
        .memo("REACTION")
        .uniqueKey();

    tblCFGGlobalFees = m.Table("tblCFGGlobalFees", "dtsCFGGlobalFees", dtsCFGGlobalFees, m.dbJail,
                               QStringLiteral("CFGGlobalFees"));
    Decl(tblCFGGlobalFees)
        .currency("DAILYFEE")
        .currency("BOOKINGFEE")
        .flt("COMMISION")
        .flt("STATETAX")
        .currency("ORDERS_MAX_AMOUNT")
        .boolean("NEG_BAL")
        .def(false)
        .boolean("INDIGENT_ACCOUNTS")
        .def(false)
        .boolean("INDIGENT_ZERO_BALANCE")
        .def(false)
        .boolean("INDIGENT_NO_DEPOSITS")
        .def(false)
        .integer("INDIGENT_TIME_LIMIT")
        .integer("INDIGENT_BALANCE_AMT")
        .boolean("ALLOW_OUTSTANDING_ORDERS")
        .def(false)
        .integer("INMATE_DEPOSIT_AMT")
        .currency("GLOBALMEDVISITCOST")
        .uniqueKey();
}

void TVardoMedical::SetSortOrders()
{
    SetOrderFields(tblCFGMedication, QStringLiteral("MEDICATIONNAME;MEDICATIONNO"));
}

const QStringList& TVardoMedical::GlobalFeeColumns()
{
    static const QStringList columns = {QStringLiteral("DAILYFEE"),
                                        QStringLiteral("BOOKINGFEE"),
                                        QStringLiteral("COMMISION"),
                                        QStringLiteral("STATETAX"),
                                        QStringLiteral("ORDERS_MAX_AMOUNT"),
                                        QStringLiteral("NEG_BAL"),
                                        QStringLiteral("INDIGENT_ACCOUNTS"),
                                        QStringLiteral("INDIGENT_ZERO_BALANCE"),
                                        QStringLiteral("INDIGENT_NO_DEPOSITS"),
                                        QStringLiteral("INDIGENT_TIME_LIMIT"),
                                        QStringLiteral("INDIGENT_BALANCE_AMT"),
                                        QStringLiteral("ALLOW_OUTSTANDING_ORDERS"),
                                        QStringLiteral("INMATE_DEPOSIT_AMT"),
                                        QStringLiteral("GLOBALMEDVISITCOST")};
    return columns;
}

double TVardoMedical::GetFees(const QString& sFieldName)
{
    DataSet* scratch = Module().qryCFGGeneric;
    try {
        // The column name is the one caller text placed into the statement: only the
        // spelling from the fixed list of fee columns is used.
        QString column;
        for (const QString& c : GlobalFeeColumns())
            if (c.compare(sFieldName.trimmed(), Qt::CaseInsensitive) == 0) column = c;
        if (column.isEmpty())
            throw EKvException(QStringLiteral("'%1' is not a fee of CFGGlobalFees.").arg(sFieldName));
        TdtmVARDO::PrepareScratch(
            scratch, QStringLiteral("SELECT %1 FROM CFGGlobalFees (READUNCOMMITTED)").arg(column), {}, {});
        scratch->open();
        const double fee = scratch->isEmpty() ? 0.0 : scratch->field(0)->asFloat();
        scratch->close();
        return fee;
    } catch (const std::exception& e) {
        TKvDataModule::CloseQuietly(scratch);
        TKvDataModule::ShowError(MsgKind::Warning, e, QStringLiteral(" TdtmVARDO.GetFees"));
        return 0.0;
    }
}
