#pragma once
// Unit dmSharedINI: the shared settings data module. Site-wide settings that every
// station and every program of the family must see alike live as rows of the table
// SharedINI in the configuration database, addressed like an ini file by a group
// (VariableGroup) and a name (VariableId). This module reads them with typed defaults
// and writes them at once; nothing is cached.
//
// Encodings (stored formats shared with the family's other programs):
//   text     unchanged
//   integer  decimal digits, "-" in front when negative
//   boolean  "TRUE" / "FALSE" through WriteBooleanValue(bool);
//            the integer's decimal text through WriteBooleanValue(int)
// A boolean reads true for "1" and "TRUE", false for "0" and "FALSE" (letter case
// ignored); anything else, also a missing row or an empty value, gives the default.
//
// A write updates the setting's rows when there are any and inserts one otherwise. When
// several stations write a new setting at once, the embedded server's unique index on
// group and name lets one insert win; the others then update that row, so the setting
// ends as one row holding one of the written values.
//
// Database errors are caught inside each operation and shown at once as an error box
// ("<message> / Procedure : TdtmSharedINI.<operation>"); the caller is not told:
// GetStringValue then returns empty text, CheckIfExist true, WriteVariableValue writes
// nothing. A program without windows (jailcfg-admin) installs its own error reporter.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class SqlKeptRead;
class TKvConfigInfo;
class TKvSQLDatabase;
class TKvMSQuery;

// One stored setting (ListVariables).
struct SharedIniEntry
{
    QString VariableGroup;
    QString VariableId;
    QString VariableValue;
};

// The reading and writing rules of the stored texts, shared by the module, the
// providers and the administration command.
namespace SharedIniText {
// "1"/"TRUE" -> true, "0"/"FALSE" -> false (any letter case); else the default.
bool ToBoolean(const QString& text, bool defaultValue);
// A whole number in decimal (optional sign, blanks around allowed); else the default.
int ToInteger(const QString& text, int defaultValue);
QString FromBoolean(bool value); // "TRUE" / "FALSE"
QString FromInteger(int value);  // decimal text
} // namespace SharedIniText

class TdtmSharedINI : public QObject
{
    Q_OBJECT
public:
    // Widths of the SharedINI columns; longer texts are refused by the writer (a SQL Server
    // would refuse them too, the embedded server would silently store them).
    static constexpr int GroupWidth = 100;
    static constexpr int IdWidth = 100;
    static constexpr int ValueWidth = 100;

    explicit TdtmSharedINI(QObject* AOwner = nullptr);
    ~TdtmSharedINI() override;

    // Components.
    TKvConfigInfo* KVConfigInfo = nullptr;
    TKvSQLDatabase* dbCFG = nullptr; // program id "CFG"
    TKvMSQuery* qryGetVariableValue = nullptr;
    TKvMSQuery* qryCountVariableId = nullptr;
    TKvMSQuery* qryUpdateVariableValue = nullptr;
    TKvMSQuery* qryInsertVariableValue = nullptr;

    QString GetStringValue(const QString& VariableGroup, const QString& VariableId,
                           const QString& DefaultValue);
    bool GetBooleanValue(const QString& VariableGroup, const QString& VariableId, bool DefaultValue);
    int GetIntegerValue(const QString& VariableGroup, const QString& VariableId, int DefaultValue);
    void WriteVariableValue(const QString& VariableGroup, const QString& VariableId,
                            const QString& VariableValue);
    void WriteIntegerValue(const QString& VariableGroup, const QString& VariableId, int VariableValue);
    void WriteBooleanValue(const QString& VariableGroup, const QString& VariableId, bool VariableValue);
    void WriteBooleanValue(const QString& VariableGroup, const QString& VariableId, int VariableValue);
    void WriteStringValue(const QString& VariableGroup, const QString& VariableId,
                          const QString& VariableValue);
    bool CheckIfExist(const QString& VariableGroup, const QString& VariableId);

    // Every stored setting of a group (all groups when empty), ordered by group and name,
    // for the administration command. Errors are reported like the other operations and
    // give an empty list; *ok (when given) tells whether the read succeeded.
    QList<SharedIniEntry> ListVariables(const QString& VariableGroup = QString(), bool* ok = nullptr);

    // Where the error texts go: an error box unless replaced (empty restores the box).
    using ErrorReporter = std::function<void(const QString& text)>;
    void SetErrorReporter(ErrorReporter reporter) { m_errorReporter = std::move(reporter); }

private:
    void ReportError(const std::exception& error, const char* operation);

    ErrorReporter m_errorReporter;
    // The statement of qryGetVariableValue kept prepared on dbCFG: GetStringValue runs it
    // for each read (every read still goes to the database) without a dataset around it.
    std::unique_ptr<SqlKeptRead> m_valueRead;
};

// The program's one instance (set by whoever creates it; the module clears it when it
// is destroyed).
extern TdtmSharedINI* dtmSharedINI;
