// Housing in the configuration data module (see dmVARDOHousing.h).
#include "app/dmVARDOHousing.h"

#include "app/KvFormatSettings.h"
#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "platform/DataSource.h"

#include <QDateTime>

using VardoCatalogue::Decl;

namespace {

// Fourteen field names, a FROM and a TO for each day from Sunday to Saturday. Create declares them
// as date-time fields on tblCFGCELL, where they get a 12-hour format, and on QryCell, where they
// get the blanking text rule instead.
const char* const kWeekdayTimes[] = {"SUN_FROM", "SUN_TO",   "MON_FROM", "MON_TO",   "TUE_FROM",
                                     "TUE_TO",   "WED_FROM", "WED_TO",   "THU_FROM", "THU_TO",
                                     "FRI_FROM", "FRI_TO",   "SAT_FROM", "SAT_TO"};

} // namespace

// Each dataset is created and given its fields first; the display rules are attached last, once
// their fields exist.
void TVardoHousing::Create()
{
    TdtmVARDO& m = Module();
    tblCFGFACI = m.Table("tblCFGFACI", "dsCFGFACI", dsCFGFACI, m.dbJail, QStringLiteral("CFGFACI"));
    Decl(tblCFGFACI)
        .str("FACILITYDESC", 45, "Facility Description")
        .str("FACILITYID", 10, "Facility")
        .uniqueKey()
        .integer("ALLOWDAILY")
        .integer("ALLOWWEEKLY")
        .small("WEEKSTART")
        .boolean("PERVISITOR")
        .def(true)
        .small("ReserveHours");

    tblCFGDOORMS =
        m.Table("tblCFGDOORMS", "dtsCFGDOORMS", dtsCFGDOORMS, m.dbJail, QStringLiteral("CFGDORMS"));
    Decl(tblCFGDOORMS)
        .str("DORMCODE", 10, "Code")
        .str("FACILITYID", 10)
        .str("DORMDESC", 60, "Dorm Description")
        .uniqueKey();

    // The LEFT OUTER JOIN keeps cells with no custody level (LevelName is then null);
    // setUpdateTableName sends edits to CfgCell alone, and LevelName, which comes from the joined
    // table, is declared read-only.
    tblCFGCELL = m.Query("tblCFGCELL", "dsCFGCELL", dsCFGCELL, m.dbJail,
                         QStringLiteral("SELECT CfgCell.*, CfgCustodyLevels.LevelName\n"
                                        "FROM CfgCell\n"
                                        "LEFT OUTER JOIN CfgCustodyLevels\n"
                                        "  ON CfgCell.CfgCustodyLevelsFKey = CfgCustodyLevels.UniqueKey\n"
                                        "ORDER BY CfgCell.FacilityID, CfgCell.DormCode"));
    tblCFGCELL->setUpdateTableName(QStringLiteral("CfgCell"));
    {
        Decl d(tblCFGCELL);
        d.boolean("ALLOWMANY")
            .def(false)
            .str("FLOOR", 15)
            .str("CELLNO", 15)
            .str("PHASE", 15)
            .str("TOWER", 15)
            .str("POD", 15)
            .str("CELLTYPE", 3);
        // Each weekday time shows as hours and minutes with AM or PM, e.g. 14:30 as 02:30 PM.
        for (const char* day : kWeekdayTimes)
            d.datetime(day).format(QStringLiteral("hh:mm AP"));
        d.integer("ALLOW", "Max Amount")
            .integer("ONCELL", "Inmates in Cell")
            .str("FACILITYID", 10)
            .str("DORMCODE", 10)
            .str("FACILITY", 45)
            .boolean("AVAILABLE")
            .def(false)
            .identity("CELLKEY")
            .uniqueKey()
            .str("CfgCustodyLevelsFKey", 22)
            .str("LevelName", 30)
            .readOnly();
    }

    tblCFGBED = m.Table("tblCFGBED", "dsCFGBED", dsCFGBED, m.dbJail, QStringLiteral("CFGBED"));
    Decl(tblCFGBED)
        .integer("CELLKEY")
        .str("BEDDESC", 5)
        .str("CELLNO", 5)
        .boolean("AVAILABLE")
        .def(true)
        .uniqueKey()
        .int64("BEDNO");

    tblCfgCustodyLevels = m.Table("tblCfgCustodyLevels", "dsCfgCustodyLevels", dsCfgCustodyLevels, m.dbJail,
                                  QStringLiteral("CfgCustodyLevels"));

    // Its user sets the statement; the rows must carry these columns.
    QryCell = m.Query("QryCell", "dtsQryCell", dtsQryCell, m.dbJail, QString());
    {
        // Fields are declared even though the statement is empty, so the fourteen weekday
        // date-time fields exist when the text rule is bound to every date-time field at the end
        // of Create.
        Decl d(QryCell);
        d.int64("CELLKEY")
            .readOnly()
            .str("FACILITYID", 10)
            .str("FACILITY", 45)
            .str("DORMCODE", 10)
            .boolean("ALLOWMANY")
            .integer("ALLOW")
            .integer("ONCELL")
            .str("PHASE", 15)
            .str("TOWER", 15)
            .str("FLOOR", 15)
            .str("POD", 15)
            .str("CELLNO", 15)
            .str("CELLTYPE", 3);
        for (const char* day : kWeekdayTimes)
            d.datetime(day);
        d.boolean("AVAILABLE").uniqueKey();
    }

    qryDorm = m.Query("qryDorm", "dtsQryDorm", dtsQryDorm, m.dbJail,
                      QStringLiteral("SELECT DORMCODE, FACILITYID, DORMDESC, UNIQUEKEY\n"
                                     "FROM CFGDORMS (READUNCOMMITTED)\n"
                                     "WHERE FACILITYID = :FACILITYID\n"
                                     "ORDER BY DORMCODE"));
    qryDorm->paramByName(QStringLiteral("FACILITYID")).dataType = FieldType::String;

    qryBed = m.Query("qryBed", "dtsQryBed", dtsQryBed, m.dbJail,
                     QStringLiteral("SELECT CELLKEY, CELLNO, BEDNO, BEDDESC, AVAILABLE, UNIQUEKEY\n"
                                    "FROM CFGBED (READUNCOMMITTED)\n"
                                    "WHERE CELLKEY = :CELLKEY\n"
                                    "ORDER BY BEDNO"));
    // The parameter is typed as text while the CELLKEY field is declared integer; the beds of one
    // cell come in BEDNO order.
    qryBed->paramByName(QStringLiteral("CELLKEY")).dataType = FieldType::String;
    Decl(qryBed)
        .integer("CELLKEY")
        .str("CELLNO", 5)
        .identity("BEDNO")
        .str("BEDDESC", 5)
        .boolean("AVAILABLE")
        .uniqueKey();

    qryGenericCellInfo =
        m.Query("qryGenericCellInfo", "dtsQryGenericCellInfo", dtsQryGenericCellInfo, m.dbJail, QString());

    // Visitation booths of a facility.
    qryCfgBooths = m.Query("qryCfgBooths", "dsCfgBooths", dsCfgBooths, m.dbJail,
                           QStringLiteral("SELECT * FROM CfgBooths (READUNCOMMITTED)\n"
                                          "WHERE CfgFaciFKey = :CfgFaciUniqueKey\n"
                                          "ORDER BY BoothName"));
    qryCfgBooths->paramByName(QStringLiteral("CfgFaciUniqueKey")).dataType = FieldType::String;

    // Binds a member rule to a field's onGetText: the lambda keeps this and the member pointer,
    // and the rule's return value replaces the text shown.
    auto getText = [this](Field* f, QString (TVardoHousing::*rule)(Field*, bool)) {
        f->onGetText = [this, rule](Field* field, QString& text, bool display) {
            text = (this->*rule)(field, display);
        };
    };
    getText(tblCFGBED->fieldByName(QStringLiteral("AVAILABLE")), &TVardoHousing::tblCFGBEDAVAILABLEGetText);
    getText(qryBed->fieldByName(QStringLiteral("AVAILABLE")), &TVardoHousing::qryBedAVAILABLEGetText);
    // The fourteen weekday fields are the date-time ones declared on QryCell, so each of them gets
    // the SUN_FROM rule; despite its name it handles any day.
    for (Field* f : QryCell->fields())
        if (f->dataType() == FieldType::DateTime) getText(f, &TVardoHousing::QryCellSUN_FROMGetText);
}

void TVardoHousing::SetSortOrders()
{
    SetOrderFields(tblCFGFACI, QStringLiteral("FACILITYID"));
    SetOrderFields(tblCFGDOORMS, QStringLiteral("FACILITYID"));
    // Beds are ordered by description here, not by BEDNO as in qryBed.
    SetOrderFields(tblCFGBED, QStringLiteral("BEDDESC"));
}

// Each id is appended as a quoted literal, with quotes doubled so it stays inside the literal: ids
// A and O'B give "AND ( FaciCode = 'A' OR FaciCode = 'O''B'". An empty list gives just "AND (".
// The caller adds the closing parenthesis.
QString TVardoHousing::FacilityFilter(const QVariantList& AFacilityIds)
{
    QString fragment = QStringLiteral("AND (");
    for (int i = 0; i < AFacilityIds.size(); ++i) {
        QString id = AFacilityIds[i].toString();
        id.replace(QLatin1Char('\''), QLatin1String("''"));
        fragment += (i == 0 ? QStringLiteral(" FaciCode = '") : QStringLiteral(" OR FaciCode = '")) + id +
                    QLatin1Char('\'');
    }
    return fragment;
}

// The facility table is opened first so the chooser has rows to show. xsFacilityString is reset to
// "AND (" before the chooser is checked, and afterwards holds the fragment of the picked ids
// whether or not the user confirmed. Only a confirmed pick is returned, closed: F1 confirmed gives
// "AND ( FaciCode = 'F1')". With no chooser installed, a warning is shown and the result is empty.
QString TVardoHousing::CreateFacilityString()
{
    QString result;
    try {
        if (!tblCFGFACI->active()) tblCFGFACI->open();
        xsFacilityString = QStringLiteral("AND (");
        if (!FacilityChooser)
            throw EKvException(QStringLiteral("There is no window to pick facilities with."));
        QVariantList ids;
        const bool confirmed = FacilityChooser(ids);
        xsFacilityString = FacilityFilter(ids);
        if (confirmed) result = xsFacilityString + QLatin1Char(')');
    } catch (const std::exception& e) {
        TKvDataModule::CloseQuietly(Module().QryGeneric);
        TKvDataModule::ShowError(MsgKind::Warning, e,
                                 QStringLiteral(" Error On Procedure: TdtmVARDO.CreateFacilityString"));
    }
    return result;
}

// An empty dataset or a null value shows blank; otherwise true reads Available and false In Use.
// DisplayText is ignored, so edit and display texts match.
QString TVardoHousing::tblCFGBEDAVAILABLEGetText(Field* Sender, bool)
{
    if (Sender->dataSet()->isEmpty() || Sender->isNull()) return {};
    return Sender->asBoolean() ? QStringLiteral("Available") : QStringLiteral("In Use");
}

// Beds read through qryBed show the same texts as tblCFGBED.
QString TVardoHousing::qryBedAVAILABLEGetText(Field* Sender, bool DisplayText)
{
    return tblCFGBEDAVAILABLEGetText(Sender, DisplayText);
}

// A cell time is blank when it is null, a stored number 0, invalid or exactly the zero date-time.
// Anything else shows only its time part in the long time format, so a stored 1899-12-30 14:30
// shows the 14:30 time. The numeric check comes first, so a value held as the number 0 is blanked
// without converting it. A real midnight stored on the zero date cannot be told from an empty time
// and also shows blank.
QString TVardoHousing::QryCellSUN_FROMGetText(Field* Sender, bool)
{
    const QVariant v = Sender->value();
    if (v.isNull()) return {};
    bool number = false;
    const double d = v.toDouble(&number);
    if (number && d == 0.0) return {};
    const QDateTime dt = Sender->asDateTime();
    // The zero date-time of the stored format (30 December 1899, midnight).
    if (!dt.isValid() || dt == QDateTime(QDate(1899, 12, 30), QTime(0, 0))) return {};
    return dt.time().toString(KvFormatSettings().LongTimeFormat);
}
