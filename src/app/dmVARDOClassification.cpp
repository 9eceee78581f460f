// Classification and inmate programs in the configuration data module (see
// dmVARDOClassification.h).
#include "app/dmVARDOClassification.h"

#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSource.h"

#include <QSqlQuery>

using VardoCatalogue::Decl;

namespace {

// The columns of a suicide-test template.
const QString kSuicideTestColumns = QStringLiteral(
    "SELECT SUIC_ID, SUIC_TEST_DESC, HIGHRISK, POINTS, ACTIVE, LOW_RANGE, HIGH_RANGE, UNIQUEKEY\n"
    "FROM CFGSUICTEST\n");

// Declares the same field list for both suicide-test datasets. Both read the columns in
// kSuicideTestColumns, so one shared declaration keeps their fields in step with that SELECT.
void declareSuicideTest(DataSet* ds)
{
    Decl(ds)
        .identity("SUIC_ID")
        .str("SUIC_TEST_DESC", 50)
        .boolean("HIGHRISK")
        .boolean("POINTS")
        .boolean("ACTIVE")
        .integer("LOW_RANGE")
        .integer("HIGH_RANGE")
        .uniqueKey();
}

// The inmate programs with their type, item counts and openings. The supervisor names are
// a calculated field (see the module's calc rule): a comma-separated list is written
// differently on every server, so it is built in the client.
QString programsStatement(bool workOnly)
{
    // Each program row gets three per-program figures from CfgProgramItem. For example, two items
    // with openings 5 and 3 and assigned 2 and 1 give count 2, total openings 8 and available 8 -
    // 3 = 5. With no items, COUNT gives 0, and ISNULL turns the NULL sums into 0. The LEFT JOIN
    // keeps programs that have no type, but the workOnly filter on T.IsWork drops them, because
    // T.IsWork is NULL there.
    return QStringLiteral(
               "SELECT P.UNIQUEKEY, P.TRUSTY_STATUS, P.TRUSTY_STATUS_DESC, P.DAILYRATE, P.ProgramTypeFKey, "
               "P.Active,\n"
               "  P.Trustee, T.ProgramTypeName,\n"
               "  (SELECT COUNT(*) FROM JAIL.dbo.CfgProgramItem I (READUNCOMMITTED)\n"
               "     WHERE I.ProgramFkey = P.UNIQUEKEY) AS ProgramItemsCount,\n"
               "  ISNULL((SELECT SUM(I.NumberOfOpenings) FROM JAIL.dbo.CfgProgramItem I (READUNCOMMITTED)\n"
               "     WHERE I.ProgramFkey = P.UNIQUEKEY), 0) AS ProgramItemsTotalOpenings,\n"
               "  ISNULL((SELECT SUM(I.NumberOfOpenings) - SUM(I.NumberOfAssigned)\n"
               "     FROM JAIL.dbo.CfgProgramItem I (READUNCOMMITTED)\n"
               "     WHERE I.ProgramFkey = P.UNIQUEKEY), 0) AS ProgramItemsTotalAvailable\n"
               "FROM JAIL.dbo.CFGTRUSTYSTATUS P\n"
               "LEFT JOIN JAIL.dbo.CfgProgramType T (READUNCOMMITTED) ON T.UniqueKey = P.ProgramTypeFKey\n") +
           (workOnly ? QStringLiteral("WHERE T.IsWork = 1\n") : QString()) +
           QStringLiteral("ORDER BY P.TRUSTY_STATUS");
}

// TRUSTY_STATUS is as wide as its column (5) in both program lists: a wider field would
// accept codes the table cannot hold.
void declarePrograms(DataSet* ds)
{
    // The fields follow the columns of programsStatement. Each readOnly() comes after a column
    // that comes from the joined type table or a subquery rather than from CFGTRUSTYSTATUS itself.
    Decl(ds)
        .uniqueKey()
        .str("TRUSTY_STATUS", 5)
        .str("TRUSTY_STATUS_DESC", 50)
        .currency("DAILYRATE")
        .str("ProgramTypeFKey", 22)
        .boolean("Active")
        .boolean("Trustee")
        .str("ProgramTypeName", 50)
        .readOnly()
        .integer("ProgramItemsCount")
        .readOnly()
        .integer("ProgramItemsTotalOpenings")
        .readOnly()
        .integer("ProgramItemsTotalAvailable")
        .readOnly();
    // The field is filled per record by qryCFGTRUSTYSTATUSCalcFields, which Create attaches to the
    // OnCalcFields event of both program datasets.
    ds->addField(QStringLiteral("ProgramSupervisorNames"), FieldType::Memo, 0, FieldKind::Calculated);
}

} // namespace

// Creates every classification and program dataset on the jail database and declares their fields.
// WithoutInsertRule and the calc-field events are set only at the end, once all the datasets they
// refer to exist.
void TVardoClassification::Create()
{
    TdtmVARDO& m = Module();
    tblCFGCPR = m.Table("tblCFGCPR", "dsCFGCPR", dsCFGCPR, m.dbJail, QStringLiteral("CFGCPR"));
    // The sort order for this table is set separately in SetSortOrders.
    Decl(tblCFGCPR).str("CLASS", 20).str("CODE", 3).integer("FROMPOINTS").integer("TOPOINTS").uniqueKey();

    // This list holds only the active tests. The selected-test query below reads by SUIC_ID
    // without an ACTIVE filter, so an inactive test can still be loaded by its id.
    tblCFGSUICTEST = m.Query("tblCFGSUICTEST", "dsCFGSUICTEST", dsCFGSUICTEST, m.dbJail,
                             kSuicideTestColumns + QStringLiteral("WHERE ACTIVE = 1"));
    declareSuicideTest(tblCFGSUICTEST);
    qrySelectedSuicideTest =
        m.Query("qrySelectedSuicideTest", "dsSelectedSuicideTest", dsSelectedSuicideTest, m.dbJail,
                kSuicideTestColumns + QStringLiteral("WHERE SUIC_ID = :TestId"));
    // The TestId parameter is typed as Integer so the bound value matches SUIC_ID.
    qrySelectedSuicideTest->paramByName(QStringLiteral("TestId")).dataType = FieldType::Integer;
    declareSuicideTest(qrySelectedSuicideTest);

    // The TestId parameter is compared with MODULE_NUM. The questions come back grouped by module
    // and ordered by QID within it.
    tblCFGCTQ = m.Query(
        "tblCFGCTQ", "dsCFGCTQ", dsCFGCTQ, m.dbJail,
        QStringLiteral("SELECT MODULE_NUM, QID, ACTIVE, QUESTION, ANSWER, HIGHRISK, LOWPOINTS, HIGHPOINTS,\n"
                       "  UNIQUEKEY\n"
                       "FROM CFGCTQ\n"
                       "WHERE MODULE_NUM = :TestId\n"
                       "ORDER BY MODULE_NUM, QID"));
    // The parameter is typed as Integer, as on the selected-test query.
    tblCFGCTQ->paramByName(QStringLiteral("TestId")).dataType = FieldType::Integer;

    qryCustAssessPoints =
        m.Query("qryCustAssessPoints", "dtsqryCustAssessPoints", dtsqryCustAssessPoints, m.dbJail,
                QStringLiteral("SELECT QUESTION, ANSWER, POINTS, UNIQUEKEY\n"
                               "FROM CFGCUSTASSESSPOINTS\n"
                               "ORDER BY QUESTION, POINTS"));
    qryCFGPopulationAssigment =
        m.Query("qryCFGPopulationAssigment", "dtsCFGPopulationAssigment", dtsCFGPopulationAssigment, m.dbJail,
                QStringLiteral("SELECT POPULATION_ASSIGMENT_CODE, POPULATION_ASSIGMENT_DESC, UNIQUEKEY\n"
                               "FROM CFGPOPULATIONASSIGMENT\n"
                               "ORDER BY POPULATION_ASSIGMENT_CODE, POPULATION_ASSIGMENT_DESC"));

    // Both program datasets are built from one statement builder. They differ only in the
    // work-only filter, so columns, fields and calc handler stay identical.
    qryCFGTRUSTYSTATUS = m.Query("qryCFGTRUSTYSTATUS", "dsCFGTRUSTYSTATUS", dsCFGTRUSTYSTATUS, m.dbJail,
                                 programsStatement(false));
    // The statement reads from several tables, so the table that receives edits is named
    // explicitly.
    qryCFGTRUSTYSTATUS->setUpdateTableName(QStringLiteral("CFGTRUSTYSTATUS"));
    declarePrograms(qryCFGTRUSTYSTATUS);
    qryFilteredCFGTRUSTYSTATUS = m.Query("qryFilteredCFGTRUSTYSTATUS", "dtsFilteredCFGTRUSTYSTATUS",
                                         dtsFilteredCFGTRUSTYSTATUS, m.dbJail, programsStatement(true));
    // This is the same update table as the unfiltered list, so edits made through either list land
    // in CFGTRUSTYSTATUS.
    qryFilteredCFGTRUSTYSTATUS->setUpdateTableName(QStringLiteral("CFGTRUSTYSTATUS"));
    declarePrograms(qryFilteredCFGTRUSTYSTATUS);

    qryProgramTypes = m.Query("qryProgramTypes", "dtsProgramTypes", dtsProgramTypes, m.dbJail,
                              QStringLiteral("SELECT * FROM JAIL.dbo.CfgProgramType"));
    Decl(qryProgramTypes)
        .str("UniqueKey", 22)
        .str("ProgramTypeName", 50)
        .str("ItemLabel", 30)
        .str("OpeningLabel", 30)
        .str("PeriodLabel", 30);

    // This lists employees not yet linked to the program as non-civilian supervisors. Civilian
    // supervisors have no employee match in this subquery, so they never remove anyone from the
    // list.
    qryAvailabileSupervisors = m.Query(
        "qryAvailabileSupervisors", "dtsAvailabileSupervisors", dtsAvailabileSupervisors, m.dbJail,
        QStringLiteral("SELECT E.PERNO, E.NAME, E.UNIQUEKEY\n"
                       "FROM EMPMAST.dbo.EMPMAST E (READUNCOMMITTED)\n"
                       "WHERE NOT EXISTS (SELECT 1 FROM JAIL.dbo.CfgProgramSupervisor S (READUNCOMMITTED)\n"
                       "                  WHERE S.ProgramFkey = :ProgramFkey AND S.IsCivilian = 0\n"
                       "                    AND S.EmployeeFkey = E.UNIQUEKEY)\n"
                       "ORDER BY E.NAME"));
    // ProgramFkey is typed as a string because program keys are read as strings, as in the calc
    // handler below.
    qryAvailabileSupervisors->paramByName(QStringLiteral("ProgramFkey")).dataType = FieldType::String;
    // The list is read-only because it only offers candidates to pick from.
    qryAvailabileSupervisors->setReadOnly(true);
    Decl(qryAvailabileSupervisors).str("PERNO", 15).str("NAME", 72, "Name").uniqueKey();

    // Name and Email come from the civilian columns when IsCivilian = 1 and from the employee
    // record otherwise. The LEFT JOIN keeps civilian rows that have no employee.
    qryAssignedSupervisors = m.Query(
        "qryAssignedSupervisors", "dtsAssignedSupervisors", dtsAssignedSupervisors, m.dbJail,
        QStringLiteral("SELECT S.UniqueKey, S.ProgramFkey, S.Notify, S.IsCivilian,\n"
                       "  CASE WHEN S.IsCivilian = 1 THEN S.CivilianName ELSE E.NAME END AS Name,\n"
                       "  CASE WHEN S.IsCivilian = 1 THEN S.CivEmail ELSE E.EMAIL END AS Email\n"
                       "FROM JAIL.dbo.CfgProgramSupervisor S (READUNCOMMITTED)\n"
                       "LEFT JOIN EMPMAST.dbo.EMPMAST E (READUNCOMMITTED) ON E.UNIQUEKEY = S.EmployeeFkey\n"
                       "WHERE S.ProgramFkey = :ProgramFkey\n"
                       "ORDER BY Name"));
    qryAssignedSupervisors->paramByName(QStringLiteral("ProgramFkey")).dataType = FieldType::String;
    // Edits go to CfgProgramSupervisor alone, not to the joined employee table.
    qryAssignedSupervisors->setUpdateTableName(QStringLiteral("CfgProgramSupervisor"));

    qryCfgProgramAvailableSkills = m.Query("qryCfgProgramAvailableSkills", "dtsCfgProgramAvailableSkills",
                                           dtsCfgProgramAvailableSkills, m.dbJail,
                                           QStringLiteral("SELECT * FROM JAIL.dbo.cfgProgramAVAILABLESkills\n"
                                                          "ORDER BY AvailableSkills"));

    tblImateStatus = m.Table("tblImateStatus", "dtsInmateStatus", dtsInmateStatus, m.dbJail,
                             QStringLiteral("CFGINMATESTATUS"));
    Decl(tblImateStatus).str("INMATESTATUS", 2).str("DESCRIPTION", 60).uniqueKey();
    tblCFGDispoCodes = m.Table("tblCFGDispoCodes", "dsCFGDispoCodes", dsCFGDispoCodes, m.dbJail,
                               QStringLiteral("CFGDISPOcodes"));
    Decl(tblCFGDispoCodes).str("DISPOCODE", 5, "Code").str("DISPOCODEDESC", 30, "Description").uniqueKey();

    // These are the two supervisor queries and the program-type query.
    m.WithoutInsertRule({qryAvailabileSupervisors, qryAssignedSupervisors, qryProgramTypes});
    // Both program lists share one calc handler, so their supervisor names are built the same way.
    qryCFGTRUSTYSTATUS->setEvent(DataSetEvent::OnCalcFields,
                                 [this](DataSet* d) { qryCFGTRUSTYSTATUSCalcFields(d); });
    qryFilteredCFGTRUSTYSTATUS->setEvent(DataSetEvent::OnCalcFields,
                                         [this](DataSet* d) { qryCFGTRUSTYSTATUSCalcFields(d); });
}

void TVardoClassification::SetSortOrders()
{
    // CPR classes are ordered by CLASS.
    SetOrderFields(tblCFGCPR, QStringLiteral("CLASS"));
}

// Builds ProgramSupervisorNames for the current record by running a separate query on each calc
// event. This is the same name choice as qryAssignedSupervisors, but it is keyed by the record's
// UNIQUEKEY.
void TVardoClassification::qryCFGTRUSTYSTATUSCalcFields(DataSet* DataSet)
{
    Field* names = DataSet->fieldByName(QStringLiteral("ProgramSupervisorNames"));
    const QString program = DataSet->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
    // A record with an empty key gets no query, and its names field is left unset.
    if (program.isEmpty()) return;
    QSqlQuery q = Module().dbJail->execute(
        QStringLiteral("SELECT CASE WHEN S.IsCivilian = 1 THEN S.CivilianName ELSE E.NAME END AS Name\n"
                       "FROM JAIL.dbo.CfgProgramSupervisor S (READUNCOMMITTED)\n"
                       "LEFT JOIN EMPMAST.dbo.EMPMAST E (READUNCOMMITTED) ON E.UNIQUEKEY = S.EmployeeFkey\n"
                       "WHERE S.ProgramFkey = ?\n"
                       "ORDER BY Name"),
        {program});
    QStringList list;
    // Names are trimmed before joining, so trailing blanks from either source do not show in the
    // list.
    while (q.next())
        list << q.value(0).toString().trimmed();
    // The names are joined with ", " in name order. For example, supervisors X and Y give "X, Y",
    // and a program with no supervisors gets an empty string.
    names->setAsString(list.join(QStringLiteral(", ")));
}
