/*
 * Data module of the custody evaluation window, built on its own jail-database connection.
 * qryCFGCustAssessPoints reads the answers of the one question named by its :Question parameter,
 * ordered by points, and qryGeneric is reused for one-off statements such as deletes. The first
 * instance made sets the global pointer, and only that instance clears it again.
 */
#include "classification/dmCustAssessPoints.h"

#include "app/dmVARDOPart.h"
#include "foundation/KvConfigInfo.h"
#include "foundation/KvMSAccess.h"
#include "settings/SiteConnection.h"

TdtmCFGCustAssessPoints* dtmCFGCustAssessPoints = nullptr;

TdtmCFGCustAssessPoints::TdtmCFGCustAssessPoints(QObject* AOwner) : TKvDataModule(AOwner)
{
    setObjectName(QStringLiteral("dtmCFGCustAssessPoints"));
    KvConfigInfo = new TKvConfigInfo(this);
    KvConfigInfo->setObjectName(QStringLiteral("KvConfigInfo"));
    // The connection takes its settings through this module's own KvConfigInfo under program id
    // "JAIL".
    dbJail = AddConnection(
        NewSiteConnection(this, QStringLiteral("dbJail"), KvConfigInfo, QStringLiteral("JAIL")));

    qryCFGCustAssessPoints = NewQuery(QStringLiteral("qryCFGCustAssessPoints"), dbJail,
                                      QStringLiteral("SELECT QUESTION, ANSWER, POINTS, UNIQUEKEY\n"
                                                     "FROM CfgCustAssessPoints\n"
                                                     "WHERE Question = :Question\n"
                                                     "ORDER BY Points"),
                                      QStringLiteral("dtsqryCFGCustAssessPoints"));
    // Declares the answer fields with their lengths (QUESTION 5, ANSWER 100), POINTS as an
    // integer, and UNIQUEKEY as the row key.
    VardoCatalogue::Decl(qryCFGCustAssessPoints)
        .str("QUESTION", 5)
        .str("ANSWER", 100)
        .integer("POINTS")
        .uniqueKey();
    // The parameter is typed as a string, so the keys bound to it, such as "A" or "EEr", compare
    // as text.
    qryCFGCustAssessPoints->paramByName(QStringLiteral("Question")).dataType = FieldType::String;
    dtsqryCFGCustAssessPoints = DataSourceOf(qryCFGCustAssessPoints);

    qryGeneric = NewQuery(QStringLiteral("qryGeneric"), dbJail, QString(), QStringLiteral("dtsqryGeneric"));
    dtsqryGeneric = DataSourceOf(qryGeneric);
    // Set only when no other instance holds the pointer, so a second module leaves the global
    // pointing at the first one.
    if (!dtmCFGCustAssessPoints) dtmCFGCustAssessPoints = this;
}

TdtmCFGCustAssessPoints::~TdtmCFGCustAssessPoints()
{
    // Cleared only by the instance it points to, so destroying another instance leaves the pointer
    // alone.
    if (dtmCFGCustAssessPoints == this) dtmCFGCustAssessPoints = nullptr;
    CloseDataSets();
}

void TdtmCFGCustAssessPoints::DeleteAnswer(const QString& sUniqueKey)
{
    // The scratch query is closed before its SQL text is replaced. The key is bound as a typed
    // parameter rather than written into the statement, and any error from execSql reaches the
    // caller; the window wraps the call in runGuarded.
    qryGeneric->close();
    qryGeneric->setSql(QStringLiteral("DELETE FROM CfgCustAssessPoints WHERE UNIQUEKEY = :sUniqueKey"));
    Param& key = qryGeneric->paramByName(QStringLiteral("sUniqueKey"));
    key.dataType = FieldType::String;
    key.value = sUniqueKey;
    qryGeneric->execSql();
}
