/*
 * Builds the ICE country code edit window over the VARDO module's country code data set: the
 * country and its code, then the consulate's contact name, street address, and e-mail, fax and
 * phone, laid out on four lines (0 to 3).
 */
#include "editors/fmINSCountryCodesEdit.h"

#include "app/dmVARDO.h"

QList<RecordViewField> TfrmINSCountryCodesEdit::Fields()
{
    auto ed = [](const char* name, int width, int line) {
        const QString n = QString::fromLatin1(name);
        return RecordViewField::edit(n, width, n).onLine(line);
    };
    return {ed("COUNTRY", 60, 0),
            ed("COUNTRYCODE", 10, 0),
            RecordViewField::checkBox(QStringLiteral("Notification"), 5, QStringLiteral("Notification")).onLine(0),
            ed("FirstName", 15, 1),
            ed("LastName", 20, 1),
            ed("MiddleName", 15, 1),
            ed("Street", 30, 2),
            ed("City", 18, 2),
            ed("State", 2, 2),
            ed("Zipcode", 5, 2),
            ed("Email", 40, 3),
            ed("FaxNumber", 13, 3),
            ed("PhoneNumber", 13, 3)};
}

TfrmINSCountryCodesEdit::TfrmINSCountryCodesEdit(QWidget* owner)
    : TfrmCodeTableEdit(dtmVARDO->dtsINSCountryCodes, Fields(), QStringLiteral("Add/Edit ICE Country Codes"), false,
                        owner)
{
    setObjectName(QStringLiteral("frmINSCountryCodesEdit"));
}
