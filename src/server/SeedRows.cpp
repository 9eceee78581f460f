// Rows that every site needs because the program and the product's other modules rely on
// them: the two movements the housing moves record, the four built-in check-in/out
// reasons, and the form type of the classification interview.
#include "SchemaDefs.h"

#include "foundation/KvUniqueID.h"

#include <QVariant>

namespace SiteSchemaDefs {

QString newRowKey()
{
    return CreateUniqueKey();
}

void insertSeedRows(QSqlDatabase& db)
{
    // Movements recorded when an inmate is placed in or taken out of a cell. They may not
    // be deleted by the movement editor.
    const struct
    {
        const char* movement;
        const char* description;
    } movements[] = {
        {"MOVE TO CELL", "Inmate moved into a cell"},
        {"REMOVE FROM CELL", "Inmate removed from a cell"},
    };
    for (const auto& m : movements) {
        exec(db,
             QStringLiteral(
                 "INSERT INTO CFGMOVE (MOVEMENT, DESCRIPT, UNIQUEKEY, IsMovement) VALUES (?, ?, ?, 0)"),
             {QString::fromLatin1(m.movement), QString::fromLatin1(m.description), newRowKey()});
    }

    // Built-in check-in/out reasons: booking and release, and the two weekender moves. A
    // weekender out for the weekend earns no time served, gives up the cell and is not
    // billed; only the check-ins count on the average daily population.
    const struct
    {
        int code;
        const char* text;
        bool checkIn;
        bool clockStops;
        bool keepCell;
        bool billingStops;
        bool onAdp;
    } reasons[] = {
        {-1, "Booked", true, false, false, false, true},
        {-2, "Released", false, true, false, true, false},
        {-3, "In For Weekend", true, false, false, false, true},
        {-4, "Out For Weekend", false, true, false, true, false},
    };
    for (const auto& r : reasons) {
        exec(db,
             QStringLiteral(
                 "INSERT INTO CFGCHECKINOUTREASONS (CheckInOutReasonCode, CheckInOutReasonString,"
                 " ReasonIsForCheckIn, ClockStopsOnCheckOutFlag, UNIQUEKEY, KeepCell, BilledStopsOnCheckOut,"
                 " UseOptionalTimeIntervalToDefineDays, IncludeOnAverageDailyPopulationReport)"
                 " VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)"),
             {r.code, QString::fromLatin1(r.text), int(r.checkIn), int(r.clockStops), newRowKey(),
              int(r.keepCell), int(r.billingStops), int(r.onAdp)});
    }

    // The user-defined form type of the classification interview. Its default design and
    // report are empty: a new interview form then starts as the bare interview form.
    exec(db,
         QStringLiteral(
             "INSERT INTO cfg_userdef_formtype (uniquekey, form_type, form_name, form_dfm, form_rpt)"
             " VALUES (?, 1, ?, NULL, NULL)"),
         {newRowKey(), QStringLiteral("Inmate Assessment For - Housing/Needs/Worker")});
}

} // namespace SiteSchemaDefs
