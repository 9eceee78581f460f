/*
 * Holds the configuration module behind user-defined forms: one query reads the form type row (the
 * stored form stream and report), another reads the field names chosen for that type, and a third
 * runs ad hoc inserts. SetupFormType opens both lists and must run before GetFormString,
 * GetDBFieldsByType and DefaultReport, which otherwise return empty. GetForm, GetDefaultForm and
 * SaveDefaultForm remember a dataset, a blob field and a row key, and writeBlob later uses them.
 * Reports run either through the desktop's .rpt association or through an installed
 * UserFormReportRunner.
 */
#include "userforms/dmUserDefForms.h"

#include "formstream/FormDocument.h"
#include "foundation/KvConfigInfo.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvUniqueID.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Field.h"
#include "platform/KvExceptions.h"
#include "platform/RunGuarded.h"
#include "settings/SiteConnection.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

// The shared module: it is set by the first module constructed and cleared by that module's
// destructor, and the interview editor factory refuses to open while it is null.
TdtmUserDefForms* dtmUserDefForms = nullptr;

// ---- print request and lookups -------------------------------------------------------------

TKvUserFormPrint::TKvUserFormPrint(const QString& sFileName, const QString& sRptNumParamName,
                                   bool bSingleRecordRpt, const QVariant& vRptParmValue, bool bUseSignatures,
                                   const QString& sSignatureFormTitle, const QString& sSignatureReportType)
    : FileName(sFileName), RptNumParamName(sRptNumParamName), SingleRecordRpt(bSingleRecordRpt),
      RptParmValue(vRptParmValue), UseSignatures(bUseSignatures), SignatureFormTitle(sSignatureFormTitle),
      SignatureReportType(sSignatureReportType)
{
}

TKvUserFormLookupDisplay::TKvUserFormLookupDisplay(const QString& sName, const QString& sTitle, int iWidth)
    : Name(sName), Title(sTitle), Width(iWidth)
{
}

// Joins name, width, title and a fixed T with tabs; for example name ID, width 40 and title Code
// give "ID\t40\tCode\tT".
QString TKvUserFormLookupDisplay::FormattedStr() const
{
    return Name + QLatin1Char('\t') + QString::number(Width) + QLatin1Char('\t') + Title + QLatin1Char('\t') +
           QLatin1Char('T');
}

TKvUserFormLookup::TKvUserFormLookup(::DataSet* dsDataSet, const QString& sLookupFieldName,
                                     const QList<TKvUserFormLookupDisplay>& aLookupDisplayedArray)
    : DataSet(dsDataSet), LookupFieldName(sLookupFieldName), m_displays(aLookupDisplayedArray)
{
}

std::optional<TKvUserFormLookupDisplay> TKvUserFormLookup::GetDisplayLine(int i) const
{
    if (i < 0 || i >= m_displays.size()) return std::nullopt;
    return m_displays[i];
}

void TKvUserFormLookup::SetDisplayLine(int i, const TKvUserFormLookupDisplay& Value)
{
    if (i < 0) return;
    if (i >= m_displays.size()) m_displays.resize(i + 1);
    m_displays[i] = Value;
}

QString TKvUserFormLookup::FormatLookupDisplayed() const
{
    QString text;
    for (const TKvUserFormLookupDisplay& d : m_displays)
        text += d.FormattedStr() + QStringLiteral("\r\n");
    return text;
}

// ---- report runner -------------------------------------------------------------------------

namespace {
UserFormReportRunner* g_runner = nullptr;
} // namespace

UserFormReportRunner* UserFormReportRunner::installed()
{
    return g_runner;
}

// Swaps in the runner and returns the one it replaced, so a caller can put it back later; passing
// null uninstalls.
UserFormReportRunner* UserFormReportRunner::install(UserFormReportRunner* runner)
{
    UserFormReportRunner* previous = g_runner;
    g_runner = runner;
    return previous;
}

// ---- the ".rpt" association ------------------------------------------------------------------

namespace {

// The desktop entry id that mimeapps.list names as the default application of a MIME
// type: the user's files first, then the system's (XDG base directories).
QString defaultDesktopEntry(const QString& mimeType)
{
    // The candidate lists in search order are mimeapps.list in each config location, then
    // applications/mimeapps.list in each data location; the first file that names an entry wins.
    QStringList lists;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << dir + QStringLiteral("/mimeapps.list");
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        lists << dir + QStringLiteral("/applications/mimeapps.list");
    for (const QString& file : std::as_const(lists)) {
        if (!QFileInfo::exists(file)) continue;
        // Read line by line: the keys hold "/", which an ini reader takes for a group path.
        QFile raw(file);
        if (!raw.open(QIODevice::ReadOnly)) continue;
        bool inDefaults = false;
        while (!raw.atEnd()) {
            const QString line = QString::fromUtf8(raw.readLine()).trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                inDefaults = line == QLatin1String("[Default Applications]");
                continue;
            }
            if (!inDefaults) continue;
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq <= 0 || line.left(eq).trimmed() != mimeType) continue;
            // The value is a semicolon list in preference order and only its first entry is taken,
            // e.g. "a.desktop;b.desktop;" gives a.desktop; an empty first entry lets the search go
            // on.
            const QString entry = line.mid(eq + 1).section(QLatin1Char(';'), 0, 0).trimmed();
            if (!entry.isEmpty()) return entry;
        }
    }
    return {};
}

// The Exec line of a desktop entry found in the applications folders.
QString desktopEntryCommand(const QString& entry)
{
    const QString file =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("applications/") + entry);
    QFile raw(file);
    if (file.isEmpty() || !raw.open(QIODevice::ReadOnly)) return {};
    bool inEntry = false;
    while (!raw.atEnd()) {
        const QString line = QString::fromUtf8(raw.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // Returns the first Exec key of the Desktop Entry group as written, without splitting
        // arguments or removing field codes.
        if (inEntry && line.startsWith(QLatin1String("Exec="))) return line.mid(5).trimmed();
    }
    return {};
}

} // namespace

QString RptAssociatedCommand()
{
    // The type is guessed from the extension alone through a made-up name, so no file is read; no
    // known type, or only the default type, means no association.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("report.rpt"), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return {};
    QString entry = defaultDesktopEntry(type.name());
    // The type's own name is tried first, then each alias in order until one yields an entry.
    for (const QString& alias : type.aliases())
        if (entry.isEmpty()) entry = defaultDesktopEntry(alias);
    return entry.isEmpty() ? QString() : desktopEntryCommand(entry);
}

QString RptAssociatedProgram(const QString& command)
{
    // A quoted leading program gives the text inside the quotes, or everything after an unclosed
    // quote, e.g. "\"/opt/r/crw32.exe\" %f" gives /opt/r/crw32.exe; an unquoted command comes back
    // whole, arguments included.
    if (command.startsWith(QLatin1Char('"'))) {
        const qsizetype close = command.indexOf(QLatin1Char('"'), 1);
        return close < 0 ? command.mid(1) : command.mid(1, close - 1);
    }
    return command;
}

// ---- the module ------------------------------------------------------------------------------

TdtmUserDefForms::TdtmUserDefForms(QObject* AOwner, const QString& ASiteIniFile) : TKvDataModule(AOwner)
{
    setObjectName(QStringLiteral("dtmUserDefForms"));
    KvConfigInfo = NewSiteConfigInfo(this, ASiteIniFile);
    dbCfg =
        AddConnection(NewSiteConnection(this, QStringLiteral("dbCfg"), KvConfigInfo, QStringLiteral("CFG")));

    // The form type row; its uniquekey feeds the field list query in SetupFormType.
    tblCFG_UserDefForms = NewQuery(QStringLiteral("tblCFG_UserDefForms"), dbCfg,
                                   QStringLiteral("SELECT uniquekey, form_name, form_dfm, form_rpt\n"
                                                  "FROM cfg_userdef_formtype\n"
                                                  "WHERE form_type = :FORMTYPE"),
                                   QStringLiteral("dsCFG_UserDefForms"));
    tblCFG_UserDefForms->paramByName(QStringLiteral("FORMTYPE")).dataType = FieldType::Integer;
    // The update table and key field let writeBlob edit and post the row, and they make uniquekey
    // the key that GetForm remembers.
    tblCFG_UserDefForms->setUpdateTableName(QStringLiteral("cfg_userdef_formtype"));
    tblCFG_UserDefForms->setKeyFields(QStringLiteral("uniquekey"));
    dsCFG_UserDefForms = DataSourceOf(tblCFG_UserDefForms);

    // Ordered by type then name, so GetDBFieldsByType returns each type's names in name order.
    tblUserDefFields = NewQuery(QStringLiteral("tblUserDefFields"), dbCfg,
                                QStringLiteral("SELECT sel_fieldname, sel_fieldtype\n"
                                               "FROM cfg_userdef_formfields\n"
                                               "WHERE userdef_formtype_fkey = :FORMTYPEKEY\n"
                                               "ORDER BY sel_fieldtype, sel_fieldname"),
                                QStringLiteral("dsUserDefFields"));
    tblUserDefFields->paramByName(QStringLiteral("FORMTYPEKEY")).dataType = FieldType::String;
    tblUserDefFields->setReadOnly(true);
    dsUserDefFields = DataSourceOf(tblUserDefFields);

    qryUpdateDelete = NewQuery(QStringLiteral("qryUpdateDelete"), dbCfg, QString());

    // The default opener returns shell-style codes that ShellErrorMessage knows: 2 for a missing
    // file, 31 when the desktop cannot open it, and 42 on success, which has no message.
    ShellOpen = [](const QString& file) {
        if (!QFileInfo::exists(file)) return 2;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file)) ? 42 : 31;
    };
    AssociatedCommand = [] { return RptAssociatedCommand(); };
    // Only the first module becomes the shared one; later modules leave it in place.
    if (!dtmUserDefForms) dtmUserDefForms = this;
}

TdtmUserDefForms::~TdtmUserDefForms()
{
    if (dtmUserDefForms == this) dtmUserDefForms = nullptr;
    CloseDataSets();
}

// Opens the type row for iFormType. Without such a row it returns false and leaves the field list
// as it was; otherwise it reopens the field list for that row's key.
bool TdtmUserDefForms::SetupFormType(int iFormType)
{
    OpenWithParams(tblCFG_UserDefForms, QStringLiteral("FORMTYPE"), iFormType);
    if (tblCFG_UserDefForms->isEmpty()) return false;
    OpenWithParams(tblUserDefFields, QStringLiteral("FORMTYPEKEY"),
                   tblCFG_UserDefForms->fieldByName(QStringLiteral("uniquekey"))->value());
    return true;
}

// The form type argument is unused. A null field, a null value or empty bytes give false with
// strStream cleared, and the remembered save target stays unchanged.
bool TdtmUserDefForms::GetForm(int, QByteArray& strStream, Field* fldFormBlog)
{
    strStream.clear();
    if (!fldFormBlog || fldFormBlog->isNull()) return false;
    const QByteArray bytes = fldFormBlog->value().toByteArray();
    if (bytes.isEmpty()) return false;
    strStream = bytes;
    // The row is remembered by its key: SaveForm writes there even when the dataset has
    // moved on (a refresh, a scroll, another window on the same list) in the meantime.
    ::DataSet* ds = fldFormBlog->dataSet();
    m_formDataSet = ds;
    m_formBlobField = fldFormBlog;
    m_formBlobFieldName = fldFormBlog->fieldName();
    const QStringList keys = ds->keyFields();
    // Only the first key field identifies the row. With no key field, writeBlob skips the row
    // check and writes to whatever row is current.
    m_formKeyField = keys.isEmpty() ? QString() : keys.first();
    m_formKey = m_formKeyField.isEmpty() ? QVariant() : ds->fieldByName(m_formKeyField)->value();
    return true;
}

bool TdtmUserDefForms::writeBlob(const QString& operation, MsgKind kind, const QByteArray& stream)
{
    try {
        ::DataSet* ds = m_formDataSet.data();
        if (!ds || !ds->active()) throw EKvException(QStringLiteral("The form to save is no longer open."));
        // An empty stream is a form that could not be written: the stored one stays.
        if (stream.isEmpty()) throw EKvException(QStringLiteral("The form could not be written."));
        // A pending edit or insert is written into as it stands, but only when its key matches the
        // remembered one.
        const bool pending = ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert;
        // With no pending change, the dataset is moved back to the remembered row if it has
        // scrolled away; a failed locate means the row is gone.
        if (!pending && !m_formKeyField.isEmpty()) {
            const QVariant here = ds->fieldByName(m_formKeyField)->value();
            if (here != m_formKey && !ds->locate(m_formKeyField, m_formKey))
                throw EKvException(QStringLiteral("The form's row no longer exists."));
        } else if (pending && !m_formKeyField.isEmpty() &&
                   ds->fieldByName(m_formKeyField)->value() != m_formKey) {
            throw EKvException(QStringLiteral("Another row of the form list is being edited."));
        }
        // post follows in either case, so a pending edit started by the caller is posted together
        // with the new stream.
        if (!pending) ds->edit();
        Field* f = ds->fieldByName(m_formBlobFieldName);
        m_formBlobField = f;
        f->setValue(stream);
        ds->post();
        return true;
    } catch (const EKvException& e) {
        // A dataset left in Edit state is cancelled, whether this method or an earlier caller
        // opened the edit, and the message ends with the operation text.
        if (m_formDataSet && (m_formDataSet->state() == DataSetState::Edit))
            runGuarded([&] { m_formDataSet->cancel(); });
        MessageService::instance().show(kind, e.message() + operation, MsgButton::Ok);
        return false;
    }
}

// Writes to the row remembered by the last GetForm, GetDefaultForm or SaveDefaultForm. With none
// remembered, the dataset is null and the error says the form is no longer open.
bool TdtmUserDefForms::SaveForm(int, const QByteArray& stream)
{
    return writeBlob(QStringLiteral(" On TdtmUserDefForms.SaveForm"), MsgKind::Error, stream);
}

// Reads form_dfm of the type row; on success that row becomes the target of a later SaveForm.
bool TdtmUserDefForms::GetDefaultForm(int iFormType, QByteArray& strStream)
{
    strStream.clear();
    if (!SetupFormType(iFormType)) return false;
    return GetForm(iFormType, strStream, tblCFG_UserDefForms->fieldByName(QStringLiteral("form_dfm")));
}

// Works even before any form is stored, because the target is set directly on the type row rather
// than through GetForm, which refuses an empty blob.
bool TdtmUserDefForms::SaveDefaultForm(int iFormType, const QByteArray& stream)
{
    const QString operation = QStringLiteral(" / Procedure : TdtmUserDefForms.SaveDefaultForm");
    try {
        // With no row for the type yet, one is inserted with a fresh key and a placeholder name,
        // and the row is opened again; a second miss is an error.
        if (!SetupFormType(iFormType)) {
            qryUpdateDelete->close();
            qryUpdateDelete->setSql(
                QStringLiteral("INSERT INTO cfg_userdef_formtype (uniquekey, form_type, form_name)\n"
                               "VALUES (:uniquekey, :form_type, :form_name)"));
            qryUpdateDelete->setParamValue(QStringLiteral("uniquekey"), CreateUniqueKey());
            qryUpdateDelete->setParamValue(QStringLiteral("form_type"), iFormType);
            qryUpdateDelete->setParamValue(QStringLiteral("form_name"), QStringLiteral("Unknown Type"));
            qryUpdateDelete->execSql();
            if (!SetupFormType(iFormType))
                throw EKvException(QStringLiteral("The form type could not be added."));
        }
        Field* dfm = tblCFG_UserDefForms->fieldByName(QStringLiteral("form_dfm"));
        m_formDataSet = tblCFG_UserDefForms;
        m_formBlobField = dfm;
        m_formBlobFieldName = dfm->fieldName();
        m_formKeyField = QStringLiteral("uniquekey");
        m_formKey = tblCFG_UserDefForms->fieldByName(m_formKeyField)->value();
    } catch (const EKvException& e) {
        // Setup failures are warnings and return false before anything is written; writeBlob
        // reports its own failures with the same operation text, also as warnings.
        MessageService::instance().warning(e.message() + operation);
        return false;
    }
    return writeBlob(operation, MsgKind::Warning, stream);
}

QString TdtmUserDefForms::GetFormString()
{
    // Needs an open, non-empty type row, normally from SetupFormType; the stored binary stream is
    // turned into its text form.
    if (!tblCFG_UserDefForms->active() || tblCFG_UserDefForms->isEmpty()) return {};
    Field* dfm = tblCFG_UserDefForms->fieldByName(QStringLiteral("form_dfm"));
    if (dfm->isNull()) return {};
    return FormDocument::streamToText(dfm->value().toByteArray());
}

// Appends to slValue without clearing it and returns how many names were added; a closed field
// list adds nothing.
int TdtmUserDefForms::GetDBFieldsByType(QStringList& slValue, int iFieldType)
{
    if (!tblUserDefFields->active()) return 0;
    int added = 0;
    Field* name = tblUserDefFields->fieldByName(QStringLiteral("sel_fieldname"));
    Field* kind = tblUserDefFields->fieldByName(QStringLiteral("sel_fieldtype"));
    tblUserDefFields->fetchAll();
    for (int row = 0; row < tblUserDefFields->rowCount(); ++row) {
        if (tblUserDefFields->value(row, kind).toInt() != iFieldType) continue;
        slValue << tblUserDefFields->value(row, name).toString();
        ++added;
    }
    return added;
}

QByteArray TdtmUserDefForms::DefaultReport()
{
    // Returns a null array for a closed or empty list and for a null form_rpt; WriteReportFile
    // refuses a null array but writes an empty non-null one.
    if (!tblCFG_UserDefForms->active() || tblCFG_UserDefForms->isEmpty()) return {};
    Field* rpt = tblCFG_UserDefForms->fieldByName(QStringLiteral("form_rpt"));
    return rpt->isNull() ? QByteArray() : rpt->value().toByteArray();
}

// ---- report files ------------------------------------------------------------------------------

QString TdtmUserDefForms::ReportsFolder() const
{
    return KvConfigInfo->SiteFolder() + QStringLiteral("Reports/");
}

// Control characters and forbidden characters become underscores, dots and blanks at the ends are
// dropped, and an empty result becomes an underscore. For example "  A/B: test.. " gives "A_B_
// test.rpt" and "..." gives "_.rpt".
QString TdtmUserDefForms::ReportFileName(const QString& sFormName)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString name;
    name.reserve(sFormName.size());
    for (const QChar c : sFormName)
        name += (c.unicode() < 32 || c.unicode() == 127 || forbidden.contains(c)) ? QLatin1Char('_') : c;
    // Dots and blanks at either end would make "..", a hidden file or a name Windows
    // stores differently; inside the name they are harmless.
    qsizetype first = 0;
    while (first < name.size() && (name[first] == QLatin1Char('.') || name[first].isSpace()))
        ++first;
    qsizetype last = name.size();
    while (last > first && (name[last - 1] == QLatin1Char('.') || name[last - 1].isSpace()))
        --last;
    name = name.mid(first, last - first);
    if (name.isEmpty()) name = QStringLiteral("_");
    return name + QStringLiteral(".rpt");
}

QString TdtmUserDefForms::ReportFilePath(const QString& sFormName) const
{
    return ReportsFolder() + ReportFileName(sFormName);
}

// A null report returns false without touching the disk; folder or file failures throw instead of
// returning false.
bool TdtmUserDefForms::WriteReportFile(const QString& sFormName, const QByteArray& report) const
{
    if (report.isNull()) return false;
    if (!QDir().mkpath(ReportsFolder()))
        throw EKvException(QStringLiteral("The folder %1 cannot be created.")
                               .arg(QDir::toNativeSeparators(ReportsFolder())));
    const QString path = ReportFilePath(sFormName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves any earlier report in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(report) != report.size() || !file.commit())
        throw EKvException(QStringLiteral("The report file %1 cannot be written: %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()));
    return true;
}

// ---- running reports ---------------------------------------------------------------------------

QString TdtmUserDefForms::NotAssociatedMessage()
{
    return QStringLiteral("You cannot edit the report on this machine.  The .rpt extension \n"
                          "is not associated with Crystal Reports.  Either you do not have \n"
                          "Crystal Reports loaded on your machine or the extension is not \n"
                          "associated with the Crystal Reports.  Please contact your \n"
                          "system administrator.");
}

QString TdtmUserDefForms::ShellErrorMessage(int code)
{
    // Any code not listed, including the 42 that the default ShellOpen returns on success, gives
    // an empty string, which RunReport treats as nothing to show.
    switch (code) {
    case 2:
    case 3:
        return QStringLiteral("The specified file was not found.");
    case 5:
        return QStringLiteral("The operating system denied access to the specified file.");
    case 11:
        return QStringLiteral("The .exe file is invalid (non-Win32 .exe or error in .exe image).");
    case 26:
        return QStringLiteral("A sharing violation occurred.");
    case 27:
        return QStringLiteral("The file name association is incomplete or invalid.");
    case 28:
        return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral(
            "The DDE transaction could not be completed because other DDE transactions were "
            "being processed.");
    case 31:
        return QStringLiteral(
            "There is no application associated with the given file name extension. This error "
            "will also be returned if you attempt to print a file that is not printable.");
    default:
        return {};
    }
}

void TdtmUserDefForms::RunReport(const QString& sFilePath)
{
    const QString program = RptAssociatedProgram(AssociatedCommand ? AssociatedCommand() : QString());
    // The program's own file name, whichever separator its folder was written with.
    const QString fileName = program.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    // The names are compared after upper-casing, so case does not matter. Any other program, or no
    // association at all, shows the message and opens nothing.
    if (fileName.toUpper() != QLatin1String("CRW32.EXE")) {
        MessageService::instance().information(NotAssociatedMessage());
        return;
    }
    const int result = ShellOpen ? ShellOpen(sFilePath) : 31;
    const QString text = ShellErrorMessage(result);
    if (text.isEmpty()) return;
    // Only code 11 is shown as an error; every other code that has text is shown as information.
    MessageService::instance().show(result == 11 ? MsgKind::Error : MsgKind::Information, text,
                                    MsgButton::Ok);
}

bool TdtmUserDefForms::PrintSingleCRReport(const TKvUserFormPrint& scPrintInfo)
{
    // Needs an installed runner. Signature reports get the whole request; other reports get the
    // file name under the site folder with the parameter value and name. An EKvException from the
    // runner is caught and shown as an error, and the method returns false.
    UserFormReportRunner* runner = UserFormReportRunner::installed();
    try {
        if (!runner) throw EKvException(QStringLiteral("No report runner is installed on this station."));
        if (scPrintInfo.UseSignatures)
            runner->ShowSignatureReport(scPrintInfo);
        else
            runner->PassParamsAndOpen(KvConfigInfo->SiteFolder() + scPrintInfo.FileName,
                                      scPrintInfo.RptParmValue, scPrintInfo.RptNumParamName);
        return true;
    } catch (const EKvException& e) {
        MessageService::instance().error(
            QStringLiteral("There was a problem running the requested report:\n") + e.message());
        return false;
    }
}
