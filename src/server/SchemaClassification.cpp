// Classification: suicide-test templates and questions, CPR point ranges, custody
// assessment answers, population assignments; inmate programs with their types, items,
// supervisors and skills; inmate statuses and disposition codes.
#include "SchemaDefs.h"

namespace SiteSchemaDefs {

QList<Table> classificationTables()
{
    QList<Table> t;
    const QString uk = QStringLiteral("UniqueKey");

    t << Table{QStringLiteral("CFGCPR"),
               {str(QStringLiteral("CLASS"), 20), str(QStringLiteral("CODE"), 3),
                integer(QStringLiteral("FROMPOINTS")), integer(QStringLiteral("TOPOINTS")), uniqueKey()},
               {Index{QStringLiteral("IX_CFGCPR_CLASS"), {QStringLiteral("CLASS")}}}};

    // Suicide-test templates: HIGHRISK decides the kind (high-risk or points); only ACTIVE
    // templates are listed.
    t << Table{QStringLiteral("CFGSUICTEST"),
               {identity(QStringLiteral("SUIC_ID")), str(QStringLiteral("SUIC_TEST_DESC"), 50),
                boolean(QStringLiteral("HIGHRISK"), false), boolean(QStringLiteral("POINTS"), false),
                boolean(QStringLiteral("ACTIVE"), true), integer(QStringLiteral("LOW_RANGE")),
                integer(QStringLiteral("HIGH_RANGE")), uniqueKey()},
               {}};

    // Questions of a template (MODULE_NUM = SUIC_ID); QID is given by the database and
    // orders the questions.
    t << Table{QStringLiteral("CFGCTQ"),
               {integer(QStringLiteral("MODULE_NUM")), identity(QStringLiteral("QID")),
                boolean(QStringLiteral("ACTIVE"), true), str(QStringLiteral("QUESTION"), 255),
                boolean(QStringLiteral("ANSWER"), true), boolean(QStringLiteral("HIGHRISK"), false),
                integer(QStringLiteral("LOWPOINTS")), integer(QStringLiteral("HIGHPOINTS")), uniqueKey()},
               {Index{QStringLiteral("IX_CFGCTQ_MODULE_NUM"),
                      {QStringLiteral("MODULE_NUM"), QStringLiteral("QID")}}}};

    // Custody assessment answers; QUESTION is the stored question key ("A", "Aa", "EE", ...).
    t << Table{QStringLiteral("CfgCustAssessPoints"),
               {str(QStringLiteral("QUESTION"), 5), str(QStringLiteral("ANSWER"), 100),
                integer(QStringLiteral("POINTS")), uniqueKey()},
               {Index{QStringLiteral("IX_CfgCustAssessPoints_Question"),
                      {QStringLiteral("QUESTION"), QStringLiteral("POINTS")}}}};

    t << Table{QStringLiteral("CFGPOPULATIONASSIGMENT"),
               {str(QStringLiteral("POPULATION_ASSIGMENT_CODE"), 10),
                str(QStringLiteral("POPULATION_ASSIGMENT_DESC"), 50), uniqueKey()},
               {}};

    t << Table{QStringLiteral("CfgProgramType"),
               {uniqueKey(uk), str(QStringLiteral("ProgramTypeName"), 50),
                str(QStringLiteral("ItemLabel"), 30), str(QStringLiteral("OpeningLabel"), 30),
                str(QStringLiteral("PeriodLabel"), 30), boolean(QStringLiteral("IsWork"), false)},
               {},
               uk};

    // Inmate programs (work details, classes); ProgramTypeFKey = CfgProgramType.UniqueKey.
    t << Table{QStringLiteral("CFGTRUSTYSTATUS"),
               {uniqueKey(), str(QStringLiteral("TRUSTY_STATUS"), 5),
                str(QStringLiteral("TRUSTY_STATUS_DESC"), 50), currency(QStringLiteral("DAILYRATE")),
                keyRef(QStringLiteral("ProgramTypeFKey")), boolean(QStringLiteral("Active"), true),
                boolean(QStringLiteral("Trustee"), false)},
               {Index{QStringLiteral("IX_CFGTRUSTYSTATUS_TRUSTY_STATUS"), {QStringLiteral("TRUSTY_STATUS")}},
                Index{QStringLiteral("IX_CFGTRUSTYSTATUS_Type"), {QStringLiteral("ProgramTypeFKey")}}}};

    // The items (sessions, crews) of a program with their openings and assignments.
    t << Table{QStringLiteral("CfgProgramItem"),
               {uniqueKey(uk), keyRef(QStringLiteral("ProgramFkey")), str(QStringLiteral("ItemName"), 50),
                str(QStringLiteral("Period"), 30),
                integer(QStringLiteral("NumberOfOpenings")).withDefault(QStringLiteral("0")),
                integer(QStringLiteral("NumberOfAssigned")).withDefault(QStringLiteral("0"))},
               {Index{QStringLiteral("IX_CfgProgramItem_Program"), {QStringLiteral("ProgramFkey")}}},
               uk};

    // Supervisors of a program. Rows are inserted without a column list, so the column
    // order below is part of the contract.
    t << Table{QStringLiteral("CfgProgramSupervisor"),
               {uniqueKey(uk), keyRef(QStringLiteral("ProgramFkey")), str(QStringLiteral("PERNO"), 15),
                keyRef(QStringLiteral("EmployeeFkey")), str(QStringLiteral("CivilianName"), 72),
                boolean(QStringLiteral("IsCivilian"), false), boolean(QStringLiteral("Notify"), false),
                str(QStringLiteral("CivEmail"), 100)},
               {Index{QStringLiteral("IX_CfgProgramSupervisor_Program"), {QStringLiteral("ProgramFkey")}}},
               uk};

    t << Table{
        QStringLiteral("cfgProgramAVAILABLESkills"),
        {str(QStringLiteral("AvailableSkills"), 100), uniqueKey(uk)},
        {Index{QStringLiteral("IX_cfgProgramAVAILABLESkills_Skill"), {QStringLiteral("AvailableSkills")}}},
        uk};

    t << Table{QStringLiteral("CFGINMATESTATUS"),
               {str(QStringLiteral("INMATESTATUS"), 2), str(QStringLiteral("DESCRIPTION"), 60), uniqueKey()},
               {Index{QStringLiteral("IX_CFGINMATESTATUS_INMATESTATUS"), {QStringLiteral("INMATESTATUS")}}}};

    t << Table{QStringLiteral("CFGDISPOcodes"),
               {str(QStringLiteral("DISPOCODE"), 5), str(QStringLiteral("DISPOCODEDESC"), 30), uniqueKey()},
               {Index{QStringLiteral("IX_CFGDISPOcodes_DISPOCODE"), {QStringLiteral("DISPOCODE")}}}};
    return t;
}

} // namespace SiteSchemaDefs
