// Reports and documents in the configuration data module (see dmVARDOReports.h).
#include "app/dmVARDOReports.h"

#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvMSSearchQuery.h"
#include "platform/DataSource.h"

using VardoCatalogue::index;

// Builds the report datasets through the module's helpers, each with its data source; the charge
// tables run on dbCFG and the rest on dbJail.
void TVardoReports::Create()
{
    TdtmVARDO& m = Module();
    // The &Where macro is empty by default, so every Jail row is listed; GetCustomReportText fills
    // it in to narrow the list to one key.
    qryCFGCustomReportText =
        m.Query("qryCFGCustomReportText", "dsCFGCustomReportText", dsCFGCustomReportText, m.dbJail,
                QStringLiteral("SELECT UniqueKey, ReportName, ReportSection, Pos, ReportText\n"
                               "FROM CFG.dbo.CFGCustomReportText (READUNCOMMITTED)\n"
                               "WHERE OwnerModule = 'Jail' &Where\n"
                               "ORDER BY ReportName, Pos"));
    qryCFGCustomReportText->setUpdateTableName(QStringLiteral("CFGCustomReportText"));

    tblCFGInmatesIDTemplates =
        m.Table("tblCFGInmatesIDTemplates", "dtsCFGInmateIDTemplates", dtsCFGInmateIDTemplates, m.dbJail,
                QStringLiteral("CFGINMATEIDTEMPLATES"));
    tblCfgLabelPrinters = m.Table("tblCfgLabelPrinters", "dsCfgLabelPrinters", dsCfgLabelPrinters, m.dbJail,
                                  QStringLiteral("CfgLabelPrinters"));
    SetOrderFields(tblCfgLabelPrinters, QStringLiteral("Description"));
    tblCFGGOC = m.Table("tblCFGGOC", "dtsCFGGOC", dtsCFGGOC, m.dbCFG, QStringLiteral("CFGGOC"));

    tblFSS_AFIS = m.SearchQuery(
        "tblFSS_AFIS", "dtsFSS_AFIS", dtsFSS_AFIS, m.dbCFG,
        QStringLiteral("SELECT REF_NUM, ChargeNum, FSN, AON, ACL, ACD, JUV, FCICCODEV, FSDESC,\n"
                       "  VIOLATIONCODE, UNIQUEKEY\n"
                       "FROM FSS_AFIS (READUNCOMMITTED)\n"
                       "WHERE INACTIVE = 0\n"
                       "ORDER BY FSN"));
    // Three named indexes, one on each of the description, code and charge columns, give the
    // orders the charge search can use.
    tblFSS_AFIS->IndexDefs() = {index("Charge Description", "FSDESC"), index("Charge Code", "FCICCODEV"),
                                index("Charge", "FSN")};

    qryGetEmbassyInfo = m.Query(
        "qryGetEmbassyInfo", "dtsGetEmbassyInfo", dtsGetEmbassyInfo, m.dbJail,
        QStringLiteral(
            "SELECT C.Country, C.Email, C.FaxNumber, C.FirstName, C.LastName, C.MiddleName, C.PhoneNumber\n"
            "FROM Jail..Jailbook B (READUNCOMMITTED)\n"
            "LEFT JOIN CfgInsCountryCode C (READUNCOMMITTED)\n"
            "  ON C.CountryCode = jail.dbo.fnkv_GetSCAAPCodeFromFBICode(B.InsCountryCode)\n"
            "WHERE B.BookNo = :BookNo"));
    // The booking number is typed as a string before any open, so the value is bound as text.
    qryGetEmbassyInfo->paramByName(QStringLiteral("BookNo")).dataType = FieldType::String;
    qryGetEmbassyInfo->setReadOnly(true);

    // The two charge and template tables and the embassy query are left without the module's
    // insert rule.
    m.WithoutInsertRule({tblFSS_AFIS, tblCFGInmatesIDTemplates, qryGetEmbassyInfo});
}

void TVardoReports::SetSortOrders()
{
    SetOrderFields(tblCFGGOC, QStringLiteral("GOC"));
    SetOrderBy(tblFSS_AFIS, QStringLiteral("FSN"));
}

QString TVardoReports::GetCustomReportText(const QString& UniqueKey)
{
    DataSet* q = qryCFGCustomReportText;
    // Closed first so the new macro and parameter take effect on the next open.
    q->close();
    q->setMacro(QStringLiteral("Where"), QStringLiteral("AND UniqueKey = :UniqueKey"));
    q->params() << Param{QStringLiteral("UniqueKey"), UniqueKey, FieldType::String};
    // Undoes every change: it removes each UniqueKey parameter, walking from the end so removeAt
    // does not shift the ones still to check, and empties the macro, leaving the query as Create
    // set it for other callers.
    auto restore = [q] {
        TKvDataModule::CloseQuietly(q);
        for (int i = q->params().size() - 1; i >= 0; --i)
            if (q->params()[i].name == QLatin1String("UniqueKey")) q->params().removeAt(i);
        q->setMacro(QStringLiteral("Where"), QString());
    };
    // restore runs both on success and on any failure, which is then rethrown to the caller.
    try {
        q->open();
        // A key with no row gives an empty string, not an error.
        const QString text =
            q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("ReportText"))->asString();
        restore();
        return text;
    } catch (...) {
        restore();
        throw;
    }
}
