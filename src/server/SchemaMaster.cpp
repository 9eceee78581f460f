// Tables of the configuration (CFG), employee (EmpMast) and administration databases that
// the family's master configuration reads: the connection registry, shared settings, the
// agency and its logo, divisions, employees and the master code lists. The dispatch,
// offence and paging tables are here with the columns this program's modules name.
#include "SchemaDefs.h"

namespace SiteSchemaDefs {

namespace {

// A master code list: a code and a description, ordered and searched by code.
Table codeList(const QString& name, const QString& codeColumn, int codeWidth, const QString& descColumn,
               int descWidth)
{
    // Builds a three-column table: the code, the description, then the row key made by uniqueKey()
    // with its defaults (UNIQUEKEY, 22 wide), so keyColumn stays UNIQUEKEY. The one extra index is
    // named from the table and code column, e.g. CFGRACE with CODE gives IX_CFGRACE_CODE. It is
    // not unique, so the schema accepts two rows with the same code, and the description is not
    // indexed.
    return Table{name,
                 {str(codeColumn, codeWidth), str(descColumn, descWidth), uniqueKey()},
                 {Index{QStringLiteral("IX_%1_%2").arg(name, codeColumn), {codeColumn}}}};
}

} // namespace

// Returns descriptions only; createStatements turns each Table into its CREATE TABLE and index
// statements. Columns are listed in table order because some inserts rely on that order, so new
// columns go at the end of a list rather than in the middle. References between these tables are
// plain columns (ServerKey, AGENCY, DIVISION) with no foreign key constraint.
QList<Table> masterTables()
{
    QList<Table> t;

    // The connection registry: one row per program id.
    t << Table{QStringLiteral("ConnectLib"),
               {str(QStringLiteral("ProgramID"), 50).required(), str(QStringLiteral("ConnString"), 1000),
                str(QStringLiteral("HelpFile"), 255), str(QStringLiteral("LogFile"), 255),
                boolean(QStringLiteral("UseInitial"), false), uniqueKey()},
               {Index{QStringLiteral("IX_ConnectLib_ProgramID"), {QStringLiteral("ProgramID")}, true}}};

    // Site-wide settings, addressed by group and name. Schema version 2 makes the index
    // on the pair unique (SiteSchema), so a setting is one row.
    t << Table{QStringLiteral("SharedINI"),
               {str(QStringLiteral("VariableGroup"), 100), str(QStringLiteral("VariableId"), 100),
                str(QStringLiteral("VariableValue"), 100), uniqueKey()},
               {Index{QStringLiteral("IX_SharedINI_Variable"),
                      {QStringLiteral("VariableGroup"), QStringLiteral("VariableId")}}}};

    // Agencies; PRIMARY marks the installation's own agency. ServerKey identifies the
    // agency's server for number sequences.
    t << Table{QStringLiteral("CFGAGNCY"),
               {str(QStringLiteral("ORG"), 60),
                str(QStringLiteral("ORG_ABBREV"), 4).required(),
                str(QStringLiteral("ORG_COUNTY"), 30),
                str(QStringLiteral("ORG_STATE"), 30),
                str(QStringLiteral("ORG_STATEA"), 2),
                str(QStringLiteral("ORG_HEAD"), 50),
                str(QStringLiteral("ORG_TITLE"), 50),
                str(QStringLiteral("ORG_ADD"), 50),
                str(QStringLiteral("ORG_CITY"), 30),
                str(QStringLiteral("ORG_ZIP"), 10),
                str(QStringLiteral("ORG_MADD"), 50),
                str(QStringLiteral("ORG_MCITY"), 30),
                str(QStringLiteral("ORG_MSTATE"), 2),
                str(QStringLiteral("ORG_MZIP"), 10),
                str(QStringLiteral("ORG_PHONE"), 14),
                str(QStringLiteral("ORG_FAX"), 14),
                str(QStringLiteral("ORI"), 9),
                integer(QStringLiteral("Pop_Served")),
                boolean(QStringLiteral("PRIMARY"), false),
                keyRef(QStringLiteral("ServerKey")),
                boolean(QStringLiteral("UseNIBRS"), false),
                uniqueKey()},
               {Index{QStringLiteral("IX_CFGAGNCY_ORG_ABBREV"), {QStringLiteral("ORG_ABBREV")}, true}}};

    // Agency logos (a JPEG picture); AGENCY is the UNIQUEKEY of the CFGAGNCY row. BEGIN and
    // END bound the period in which a logo is used.
    t << Table{QStringLiteral("CFGLOGO"),
               {datetime(QStringLiteral("BEGIN")), blob(QStringLiteral("AGENCYLOGO")),
                datetime(QStringLiteral("END")), uniqueKey(), keyRef(QStringLiteral("AGENCY"))},
               {Index{QStringLiteral("IX_CFGLOGO_AGENCY"), {QStringLiteral("AGENCY")}}}};

    // AGENCY here is a 4-wide text column, the width of CFGAGNCY.ORG_ABBREV, so it holds an
    // abbreviation compared without regard to case. It is not a keyRef like CFGLOGO.AGENCY. The
    // DIVISION index is not unique.
    t << Table{QStringLiteral("CFGDIVISIONS"),
               {str(QStringLiteral("DIVISION"), 50), str(QStringLiteral("AGENCY"), 4), uniqueKey()},
               {Index{QStringLiteral("IX_CFGDIVISIONS_DIVISION"), {QStringLiteral("DIVISION")}}}};

    // Employees. NAME is the display name ("LAST, FIRST M"); DIVISION holds the UNIQUEKEY
    // of a CFGDIVISIONS row; PrimaryAgency and AGENCY an agency abbreviation.
    t << Table{QStringLiteral("EMPMAST"),
               {str(QStringLiteral("PERNO"), 15).required(),
                str(QStringLiteral("SSN"), 11),
                str(QStringLiteral("FNAME"), 20),
                str(QStringLiteral("MNAME"), 20),
                str(QStringLiteral("LNAME"), 30),
                str(QStringLiteral("NAME"), 72),
                str(QStringLiteral("UNIT"), 10),
                str(QStringLiteral("RANK"), 20),
                str(QStringLiteral("TITLE"), 30),
                str(QStringLiteral("EMPID"), 15),
                str(QStringLiteral("BADGE_NUMBER"), 15),
                str(QStringLiteral("Office_No"), 14),
                str(QStringLiteral("CALLNO"), 10),
                str(QStringLiteral("PrimaryAgency"), 4),
                str(QStringLiteral("AGENCY"), 4),
                keyRef(QStringLiteral("DIVISION")),
                str(QStringLiteral("EMAIL"), 100),
                boolean(QStringLiteral("HIDE"), false),
                boolean(QStringLiteral("ISAPPARATUS"), false),
                uniqueKey()},
               {Index{QStringLiteral("IX_EMPMAST_PERNO"), {QStringLiteral("PERNO")}, true},
                Index{QStringLiteral("IX_EMPMAST_NAME"), {QStringLiteral("NAME")}},
                Index{QStringLiteral("IX_EMPMAST_CALLNO"), {QStringLiteral("CALLNO")}}}};

    // This and the next description-only lists have no index beyond the PK_ index on the row key,
    // so a search by Description scans the table.
    t << Table{
        QStringLiteral("CFG_EMPMAST_ID_TYPE"), {str(QStringLiteral("Description"), 50), uniqueKey()}, {}};
    t << Table{
        QStringLiteral("CfgEmpMastHistType"), {str(QStringLiteral("Description"), 50), uniqueKey()}, {}};
    // TableName and FieldName are 128 wide each, and the pair forms one non-unique index, so the
    // same field may be listed twice.
    t << Table{QStringLiteral("CfgEmpMastHistFields"),
               {str(QStringLiteral("TableName"), 128), str(QStringLiteral("FieldName"), 128), uniqueKey()},
               {Index{QStringLiteral("IX_CfgEmpMastHistFields_Field"),
                      {QStringLiteral("TableName"), QStringLiteral("FieldName")}}}};
    t << Table{
        QStringLiteral("CfgTerminateReason"), {str(QStringLiteral("Description"), 50), uniqueKey()}, {}};

    // Master code lists.
    t << codeList(QStringLiteral("CFGRACE"), QStringLiteral("CODE"), 2, QStringLiteral("DESCRIPT"), 30);
    // Gender, hair, eye and state codes use the same shape as race; only the code width differs: 2
    // for gender and state, 3 for hair and eyes.
    t << codeList(QStringLiteral("CFGGEND"), QStringLiteral("CODE"), 2, QStringLiteral("DESCRIPT"), 30);
    t << codeList(QStringLiteral("CFGHAIR"), QStringLiteral("CODE"), 3, QStringLiteral("DESCRIPT"), 30);
    t << codeList(QStringLiteral("CFGEYES"), QStringLiteral("CODE"), 3, QStringLiteral("DESCRIPT"), 30);
    t << codeList(QStringLiteral("CFGSTATE"), QStringLiteral("CODE"), 2, QStringLiteral("DESCRIPT"), 30);
    // The _FBI lists name their code column after the list, so the index name repeats the prefix:
    // CFGRACE_FBI with FBI_RACECODE gives IX_CFGRACE_FBI_FBI_RACECODE.
    t << codeList(QStringLiteral("CFGRACE_FBI"), QStringLiteral("FBI_RACECODE"), 2,
                  QStringLiteral("DESCRIPT"), 30);
    t << codeList(QStringLiteral("CFGHAIR_FBI"), QStringLiteral("FBI_HAIRCODE"), 3,
                  QStringLiteral("DESCRIPT"), 30);
    t << codeList(QStringLiteral("CFGEYES_FBI"), QStringLiteral("FBI_EYESCODE"), 3,
                  QStringLiteral("DESCRIPT"), 30);
    t << codeList(QStringLiteral("CFGGEND_FBI"), QStringLiteral("FBI_GENDCODE"), 2,
                  QStringLiteral("DESCRIPT"), 30);
    // CFGINTEL and NCICCODE widen the code (5 and 10) and the description (50 and 60) beyond the
    // 30 used by the personal-description lists.
    t << codeList(QStringLiteral("CFGINTEL"), QStringLiteral("CODE"), 5, QStringLiteral("DESCRIPT"), 50);
    t << codeList(QStringLiteral("NCICCODE"), QStringLiteral("CODE"), 10, QStringLiteral("DESCRIPT"), 60);
    t << codeList(QStringLiteral("VEHCLR"), QStringLiteral("CODE"), 3, QStringLiteral("DESCRIPT"), 30);
    // The description column is BODYSTYLE rather than DESCRIPT, but the index is still on the
    // code: IX_VEHSTYLE_CODE.
    t << codeList(QStringLiteral("VEHSTYLE"), QStringLiteral("CODE"), 2, QStringLiteral("BODYSTYLE"), 30);
    // Separate from the CFGSTATE code list: it holds the full state name next to its two-letter
    // abbreviation, and it has no index on either column.
    t << Table{QStringLiteral("CFGSTATES"),
               {str(QStringLiteral("State"), 30), str(QStringLiteral("Abbreviation"), 2), uniqueKey()},
               {}};
    // The table and its one data column share the name AREACODE; a code is three characters,
    // stored as text, so leading zeros would be kept.
    t << Table{QStringLiteral("AREACODE"), {str(QStringLiteral("AREACODE"), 3), uniqueKey()}, {}};
    t << Table{QStringLiteral("GANGCFG"),
               {str(QStringLiteral("NAME"), 50), str(QStringLiteral("DESCRIPT"), 100), uniqueKey()},
               {}};
    // The index key runs ORG_ABBREV, ORG_UNIT, GEO_PRIMARY_AREA. SQLite can use it only when the
    // leading columns are constrained, so a lookup by unit alone does not use it.
    t << Table{QStringLiteral("CFGUNIT"),
               {str(QStringLiteral("ORG_ABBREV"), 4), str(QStringLiteral("ORG_UNIT"), 10),
                str(QStringLiteral("UNITDESC"), 50), str(QStringLiteral("GEO_PRIMARY_AREA"), 10),
                uniqueKey()},
               {Index{QStringLiteral("IX_CFGUNIT_Unit"),
                      {QStringLiteral("ORG_ABBREV"), QStringLiteral("ORG_UNIT"),
                       QStringLiteral("GEO_PRIMARY_AREA")}}}};
    // CFGRANK, CFGPUNIT and CFGPOSIT have the same shape: a code column and a 50-wide DESCRIPT,
    // with no index beyond the row key.
    t << Table{QStringLiteral("CFGRANK"),
               {str(QStringLiteral("RANK"), 20), str(QStringLiteral("DESCRIPT"), 50), uniqueKey()},
               {}};
    t << Table{QStringLiteral("CFGPUNIT"),
               {str(QStringLiteral("UNITPOS"), 10), str(QStringLiteral("DESCRIPT"), 50), uniqueKey()},
               {}};
    t << Table{QStringLiteral("CFGPOSIT"),
               {str(QStringLiteral("POSITION"), 30), str(QStringLiteral("DESCRIPT"), 50), uniqueKey()},
               {}};
    // Per-agency general next-number settings of the older modules.
    t << Table{QStringLiteral("CFGGNXTN"),
               {str(QStringLiteral("ORG_ABBREV"), 4), str(QStringLiteral("TYPE"), 3),
                str(QStringLiteral("PREFIX"), 5), int64(QStringLiteral("NEXTNUMBER")), uniqueKey()},
               {}};
    // The index on GroupID, Priority and LongDescr lets a group's choices be read in priority
    // order, with ties ordered by the long description, without a sort step.
    t << Table{QStringLiteral("CfgChoices"),
               {str(QStringLiteral("GroupID"), 30), str(QStringLiteral("comment"), 100),
                integer(QStringLiteral("Priority")), str(QStringLiteral("ShortDescr"), 20),
                str(QStringLiteral("LongDescr"), 100), uniqueKey()},
               {Index{QStringLiteral("IX_CfgChoices_Group"),
                      {QStringLiteral("GroupID"), QStringLiteral("Priority"), QStringLiteral("LongDescr")}}}};
    // Servers of the installation; an agency's ServerKey is the UNIQUEKEY of a row here.
    t << Table{QStringLiteral("CfgServer"),
               {str(QStringLiteral("ServerName"), 128), str(QStringLiteral("Description"), 100), uniqueKey()},
               {}};
    // ORG_ABBREV links the row to an agency by its 4-character abbreviation, the same value form
    // EMPMAST uses for PrimaryAgency.
    t << Table{QStringLiteral("CfgAGNCYAPP"),
               {str(QStringLiteral("Description"), 50), str(QStringLiteral("Type"), 20),
                str(QStringLiteral("ORG_ABBREV"), 4), uniqueKey()},
               {}};
    t << Table{QStringLiteral("CFGIBRS"),
               {str(QStringLiteral("TableName"), 50), str(QStringLiteral("Code"), 10),
                str(QStringLiteral("GroupID"), 30), str(QStringLiteral("IBRSCode"), 10), uniqueKey()},
               {}};
    // Indexed by GroupID alone, so the rows of one group come from the index, but the order within
    // a group is not fixed by it.
    t << Table{QStringLiteral("CFGIBRSChoices"),
               {str(QStringLiteral("GroupID"), 30), str(QStringLiteral("CODE"), 10),
                str(QStringLiteral("DESCRIPTION"), 100), uniqueKey()},
               {Index{QStringLiteral("IX_CFGIBRSChoices_Group"), {QStringLiteral("GroupID")}}}};
    // The key column is built with keyRef instead of uniqueKey. It is NOT NULL, and its default is
    // the hex text of 11 random bytes, which gives 22 characters of 0-9 and A-F, the same width as
    // keyRef's default. SQLite requires the parentheses around an expression default. The fourth
    // field names UniqueKey as the row key column that the PK_ index is built on.
    t << Table{
        QStringLiteral("CfgCourtTypes"),
        {keyRef(QStringLiteral("UniqueKey")).required().withDefault(QStringLiteral("(hex(randomblob(11)))")),
         str(QStringLiteral("CourtDesc"), 50), str(QStringLiteral("CourtCode"), 10),
         boolean(QStringLiteral("Include"), true)},
        {},
        QStringLiteral("UniqueKey")};
    t << Table{QStringLiteral("CfgSubjectResistanceChoices"),
               {str(QStringLiteral("Category"), 30), str(QStringLiteral("Description"), 100), uniqueKey()},
               {}};
    // Country is 60 wide, matching CFGINSCOUNTRYCODE.COUNTRY, but the two tables are not linked in
    // this schema.
    t << Table{QStringLiteral("CfgCountry"), {str(QStringLiteral("Country"), 60), uniqueKey()}, {}};
    // Same key pattern as CfgCourtTypes. LastModified and ModifiedBy carry no default here, so an
    // insert that leaves them out stores NULL.
    t << Table{
        QStringLiteral("CfgPropertyType"),
        {keyRef(QStringLiteral("UniqueKey")).required().withDefault(QStringLiteral("(hex(randomblob(11)))")),
         str(QStringLiteral("Description"), 50), str(QStringLiteral("UCRCode"), 5),
         datetime(QStringLiteral("LastModified")), str(QStringLiteral("ModifiedBy"), 15)},
        {},
        QStringLiteral("UniqueKey")};
    t << Table{QStringLiteral("CfgBusinessTypeStandard"),
               {str(QStringLiteral("Code"), 10), str(QStringLiteral("Description"), 100), uniqueKey()},
               {}};
    // StandardFKey is a keyRef, so it compares case-sensitively, as row keys do, while Code and
    // Description compare without regard to case.
    t << Table{QStringLiteral("CfgBusinessType"),
               {str(QStringLiteral("Code"), 10), str(QStringLiteral("Description"), 100),
                keyRef(QStringLiteral("StandardFKey")), uniqueKey()},
               {}};

    // Dispatch geography and the paging gateway of the mobile web module.
    t << Table{
        QStringLiteral("CFG_PGEO"),
        {str(QStringLiteral("GEO_PRIMARY_AREA"), 10), str(QStringLiteral("DESCRIPT"), 50), uniqueKey()},
        {}};
    // LOW_ADDRESS and HIGH_ADDRESS are integers, so a house number is compared numerically (e.g.
    // 95 lies between 1 and 199), which text comparison would get wrong. Only STREET is indexed,
    // so the range is checked row by row within a street.
    t << Table{QStringLiteral("CADGEO"),
               {str(QStringLiteral("STREET"), 60), integer(QStringLiteral("LOW_ADDRESS")),
                integer(QStringLiteral("HIGH_ADDRESS")), str(QStringLiteral("CITY"), 30),
                str(QStringLiteral("GEO_PRIMARY_AREA"), 10), uniqueKey()},
               {Index{QStringLiteral("IX_CADGEO_STREET"), {QStringLiteral("STREET")}}}};
    t << Table{QStringLiteral("PAGE_GTW"),
               {str(QStringLiteral("GATEWAY"), 50), str(QStringLiteral("ADDRESS"), 255), uniqueKey()},
               {}};
    // GATEWAY repeats the gateway name by value, at the 50-character width of PAGE_GTW.GATEWAY,
    // rather than referring to its row key. MESSAGE is memo (TEXT) and so has no width limit.
    t << Table{QStringLiteral("PAGE_TXQ"),
               {str(QStringLiteral("GATEWAY"), 50), str(QStringLiteral("RECIPIENT"), 100),
                memo(QStringLiteral("MESSAGE")), datetime(QStringLiteral("QUEUED")), uniqueKey()},
               {}};
    return t;
}

// The view has no FROM clause: it selects only constants, so it always returns exactly one row and
// reads no table. The dispatch module's labels, when present, are not read from here.
QList<View> masterViews()
{
    // The geographic area labels of the dispatch module; a site without dispatch uses the
    // standard labels.
    return {View{QStringLiteral("vwkv_CfgGeoAreaNames"),
                 QStringLiteral("SELECT 'ZONE' AS GEO_PRIMARY_NAME, 'DIST' AS GEO_LAW_SUB1_NAME,"
                                " 'GRID' AS GEO_LAW_SUB2_NAME, '' AS GEO_LAW_SUB3_NAME,"
                                " 'ZONE' AS GEO_FIRE_SUB1_NAME, 'DIST' AS GEO_FIRE_SUB2_NAME,"
                                " '' AS GEO_FIRE_SUB3_NAME, 'ZONE' AS GEO_EMS_SUB1_NAME,"
                                " 'DIST' AS GEO_EMS_SUB2_NAME, '' AS GEO_EMS_SUB3_NAME")}};
}

} // namespace SiteSchemaDefs
