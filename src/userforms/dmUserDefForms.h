#pragma once
// Unit dmUserDefForms: the store of user-defined forms. A form type (1: the classification
// interview) has a default design and a default report in cfg_userdef_formtype and a list
// of the fields its forms may bind to in cfg_userdef_formfields; the site's forms are rows
// of cfg_userdef_forms (the configuration data module's qryCfg_UserDef_Forms). A design is
// the binary component stream of a whole form, kept as it was written.
//
// One module lives for the whole program (dtmUserDefForms, made after the configuration
// data module); a test makes its own over its site:
//
//   TdtmUserDefForms forms(nullptr, site.iniFile());
//   forms.SetupFormType(1);                       // the type's row and its fields
//   QByteArray stream;
//   if (forms.GetForm(1, stream, field)) ...;     // field: a FORM_DFM of the current row
//   forms.SaveForm(1, newStream);                 // back into the row GetForm read
//
// Report files of a site's forms live in the folder "Reports" beside the site
// configuration file (the program's own folder cannot be written), one per form named
// after it; the name is cleaned so that the file always stays in that folder
// (ReportFileName), the same way when the file is written and when it is run.
#include "foundation/KvDataModule.h"
#include "platform/MessageService.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class DataSet;
class DataSource;
class Field;
class TKvConfigInfo;
class TKvMSQuery;
class TKvSQLDatabase;

// One print request of a user-defined form.
class TKvUserFormPrint
{
public:
    TKvUserFormPrint(const QString& sFileName, const QString& sRptNumParamName, bool bSingleRecordRpt,
                     const QVariant& vRptParmValue, bool bUseSignatures, const QString& sSignatureFormTitle,
                     const QString& sSignatureReportType);

    QString FileName;        // the report file; without signatures relative to the reports' base folder
    QString RptNumParamName; // ";"-separated report parameter names
    bool SingleRecordRpt = false;
    QVariant RptParmValue; // one value or a QVariantList
    bool UseSignatures = false;
    QString SignatureFormTitle;
    QString SignatureReportType; // key of a CfgSignatureReports row
};

// One column of a lookup list.
class TKvUserFormLookupDisplay
{
public:
    TKvUserFormLookupDisplay() = default;
    TKvUserFormLookupDisplay(const QString& sName, const QString& sTitle, int iWidth);

    QString Name;
    QString Title;
    int Width = 0; // characters
    // Name, tab, Width, tab, Title, tab, "T": the lookup control's column line.
    QString FormattedStr() const;
};

// A lookup source for designed lookup controls: a dataset, the field stored and the
// columns shown.
class TKvUserFormLookup
{
public:
    TKvUserFormLookup(::DataSet* dsDataSet, const QString& sLookupFieldName,
                      const QList<TKvUserFormLookupDisplay>& aLookupDisplayedArray);

    ::DataSet* DataSet = nullptr;
    QString LookupFieldName;

    int DisplayCount() const { return int(m_displays.size()); }
    // Display i, or nothing when i is beyond the end.
    std::optional<TKvUserFormLookupDisplay> GetDisplayLine(int i) const;
    // Stores display i, growing the list to i + 1 entries (empty ones) when needed.
    void SetDisplayLine(int i, const TKvUserFormLookupDisplay& Value);
    // Every display's FormattedStr, each followed by a carriage return and a line feed.
    QString FormatLookupDisplayed() const;

private:
    QList<TKvUserFormLookupDisplay> m_displays;
};

// Runs a site's report files for user-defined forms. None is installed while the product
// has no report runner: printing is then refused (and its commands stay disabled).
class UserFormReportRunner
{
public:
    virtual ~UserFormReportRunner() = default;
    // Runs the report file with the parameter values and names; raises on failure.
    virtual void PassParamsAndOpen(const QString& reportPath, const QVariant& values,
                                   const QString& names) = 0;
    // Shows a report that carries signatures.
    virtual void ShowSignatureReport(const TKvUserFormPrint& print) = 0;

    static UserFormReportRunner* installed();
    // Installs a runner (not owned; null removes it). Returns the one it replaces.
    static UserFormReportRunner* install(UserFormReportRunner* runner);
};

// The program that opens ".rpt" files on this desktop: the MIME type the shared MIME
// database gives the extension, its default application (mimeapps.list) and that
// application's command (its desktop entry's Exec line). Empty when there is none.
QString RptAssociatedCommand();
// The program of an association's command: the text between the first pair of double
// quotes when it starts with one, else the whole command (so a command with arguments and
// no quotes never names a program by itself).
QString RptAssociatedProgram(const QString& command);

class TdtmUserDefForms : public TKvDataModule
{
    Q_OBJECT
public:
    // ASiteIniFile: the site configuration file; empty = found by the usual search.
    explicit TdtmUserDefForms(QObject* AOwner = nullptr, const QString& ASiteIniFile = QString());
    ~TdtmUserDefForms() override;

    // Components (objectName = member name).
    TKvConfigInfo* KvConfigInfo = nullptr;
    TKvSQLDatabase* dbCfg = nullptr;           // program id "CFG"
    TKvMSQuery* tblCFG_UserDefForms = nullptr; // the type's row: :FORMTYPE
    DataSource* dsCFG_UserDefForms = nullptr;
    TKvMSQuery* tblUserDefFields = nullptr; // the type's fields: :FORMTYPEKEY
    DataSource* dsUserDefFields = nullptr;
    TKvMSQuery* qryUpdateDelete = nullptr; // statements of the moment

    // The blob field GetForm last handed out; SaveForm writes into its row.
    Field* FormBlobField() const { return m_formBlobField; }

    // Opens the type's row and, when it has one, its field list. False when it has none.
    bool SetupFormType(int iFormType);
    // False when the field is null (or empty); otherwise the stream's bytes, and the field
    // with its row's key is remembered for SaveForm.
    bool GetForm(int iFormType, QByteArray& strStream, Field* fldFormBlog);
    // Writes the stream into the row GetForm read (found again by its key wherever the
    // dataset stands now) and posts. An error is shown with " On TdtmUserDefForms.SaveForm"
    // appended and gives false; the stored form is then unchanged.
    bool SaveForm(int iFormType, const QByteArray& stream);
    // SetupFormType and GetForm on the type's form_dfm.
    bool GetDefaultForm(int iFormType, QByteArray& strStream);
    // Writes the type's default design, adding the type's row ("Unknown Type") first when
    // it has none. Errors are shown with " / Procedure : TdtmUserDefForms.SaveDefaultForm".
    bool SaveDefaultForm(int iFormType, const QByteArray& stream);
    // The open type's default design in the textual form notation (empty when it has
    // none or it does not read).
    QString GetFormString();
    // Appends the names of the open type's fields of that kind, in the list's order;
    // returns how many were added.
    int GetDBFieldsByType(QStringList& slValue, int iFieldType);
    // The open type's default report (null when none).
    QByteArray DefaultReport();

    // The folder of the site's report files ("Reports" beside the site configuration
    // file, with a trailing "/").
    QString ReportsFolder() const;
    // The report file of a form named sFormName: in ReportsFolder, the name cleaned.
    QString ReportFilePath(const QString& sFormName) const;
    // The cleaned file name (without folder) of a form's report: every character that is
    // no part of a plain file name (separators, ":", wildcards, quotes, control
    // characters) becomes "_", leading dots and blanks and trailing dots and blanks go,
    // and a name left empty becomes "_"; then ".rpt".
    static QString ReportFileName(const QString& sFormName);
    // Writes a form's report: bytes into ReportFilePath, creating the folder. A null
    // report writes nothing (false). Raises EKvException when the file cannot be written.
    bool WriteReportFile(const QString& sFormName, const QByteArray& report) const;

    // Opens a report file in the report designer found through the desktop's ".rpt"
    // association; refuses (information) when the association is not the designer.
    void RunReport(const QString& sFilePath);
    // Prints a user-defined form's report through the installed report runner. Returns
    // false (after saying why) when there is none or it fails.
    bool PrintSingleCRReport(const TKvUserFormPrint& scPrintInfo);

    // The messages of RunReport.
    static QString NotAssociatedMessage();
    // The text of a failed shell open (code as the shell gives it; empty for none).
    static QString ShellErrorMessage(int code);

    // How RunReport opens a file (a test replaces it): returns a shell result code, above
    // 32 for success.
    std::function<int(const QString& file)> ShellOpen;
    // How RunReport finds the ".rpt" command (a test replaces it).
    std::function<QString()> AssociatedCommand;

private:
    QPointer<DataSet> m_formDataSet;
    Field* m_formBlobField = nullptr;
    QString m_formBlobFieldName;
    QString m_formKeyField;
    QVariant m_formKey;
    bool writeBlob(const QString& operation, MsgKind kind, const QByteArray& stream);
};

// The program's store (made at start-up after the configuration data module).
extern TdtmUserDefForms* dtmUserDefForms;
