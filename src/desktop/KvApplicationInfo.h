#pragma once
// What a program may say about itself beyond its version values: its long and short names
// and those of its program group, the prefix and type name of its reports, its help file,
// a variation number and a list of configuration strings. All empty (Variation 0) until a
// program sets them; windows that show names (the splash, the about box) fall back to the
// version values for an empty one. This program sets none.
//
//   KvApplicationInfo().SetLongName(QStringLiteral("Jail Configuration"));
#include <QString>
#include <QStringList>

class TKvApplicationInfo
{
public:
    QString LongName() const { return m_longName; }
    void SetLongName(const QString& value) { m_longName = value; }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString& value) { m_shortName = value; }
    QString LongGroupName() const { return m_longGroupName; }
    void SetLongGroupName(const QString& value) { m_longGroupName = value; }
    QString ShortGroupName() const { return m_shortGroupName; }
    void SetShortGroupName(const QString& value) { m_shortGroupName = value; }
    QString ReportNumberPrefix() const { return m_reportNumberPrefix; }
    void SetReportNumberPrefix(const QString& value) { m_reportNumberPrefix = value; }
    QString ReportTypeName() const { return m_reportTypeName; }
    void SetReportTypeName(const QString& value) { m_reportTypeName = value; }
    QString HelpFileName() const { return m_helpFileName; }
    void SetHelpFileName(const QString& value) { m_helpFileName = value; }
    int Variation() const { return m_variation; }
    void SetVariation(int value) { m_variation = value; }
    QStringList& ConfigStrings() { return m_configStrings; }
    const QStringList& ConfigStrings() const { return m_configStrings; }

private:
    QString m_longName;
    QString m_shortName;
    QString m_longGroupName;
    QString m_shortGroupName;
    QString m_reportNumberPrefix;
    QString m_reportTypeName;
    QString m_helpFileName;
    int m_variation = 0;
    QStringList m_configStrings;
};

// The program's one instance, made on first use and kept until the program ends.
TKvApplicationInfo& KvApplicationInfo();
