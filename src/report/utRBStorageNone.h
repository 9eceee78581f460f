#pragma once
// Where the report engine keeps its preferences (the preview's zoom, the print dialog's
// last choices): a settings storage class, chosen once for the program. This module's
// storage, TppCustomIniNone, keeps nothing: every report, preview and print dialog starts
// from its built-in defaults each time, and nothing is written anywhere.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <memory>

class TppIniStorage
{
public:
    virtual ~TppIniStorage() = default;
    virtual bool ReadBool(const QString& Section, const QString& Ident, bool Default) = 0;
    virtual int ReadInteger(const QString& Section, const QString& Ident, int Default) = 0;
    virtual double ReadFloat(const QString& Section, const QString& Ident, double Default) = 0;
    virtual QDate ReadDate(const QString& Section, const QString& Ident, const QDate& Default) = 0;
    virtual QTime ReadTime(const QString& Section, const QString& Ident, const QTime& Default) = 0;
    virtual QDateTime ReadDateTime(const QString& Section, const QString& Ident,
                                   const QDateTime& Default) = 0;
    virtual QString ReadString(const QString& Section, const QString& Ident, const QString& Default) = 0;
    virtual void WriteBool(const QString& Section, const QString& Ident, bool Value) = 0;
    virtual void WriteInteger(const QString& Section, const QString& Ident, int Value) = 0;
    virtual void WriteFloat(const QString& Section, const QString& Ident, double Value) = 0;
    virtual void WriteDate(const QString& Section, const QString& Ident, const QDate& Value) = 0;
    virtual void WriteTime(const QString& Section, const QString& Ident, const QTime& Value) = 0;
    virtual void WriteDateTime(const QString& Section, const QString& Ident, const QDateTime& Value) = 0;
    virtual void WriteString(const QString& Section, const QString& Ident, const QString& Value) = 0;
    virtual void EraseSection(const QString& Section) = 0;
};

class TppCustomIniNone : public TppIniStorage
{
public:
    static QString ClassDescription() { return QStringLiteral("None"); }
    static QString DefaultStorageName() { return QString(); }

    bool ReadBool(const QString&, const QString&, bool Default) override { return Default; }
    int ReadInteger(const QString&, const QString&, int Default) override { return Default; }
    double ReadFloat(const QString&, const QString&, double Default) override { return Default; }
    QDate ReadDate(const QString&, const QString&, const QDate& Default) override { return Default; }
    QTime ReadTime(const QString&, const QString&, const QTime& Default) override { return Default; }
    QDateTime ReadDateTime(const QString&, const QString&, const QDateTime& Default) override
    {
        return Default;
    }
    QString ReadString(const QString&, const QString&, const QString& Default) override { return Default; }
    void WriteBool(const QString&, const QString&, bool) override {}
    void WriteInteger(const QString&, const QString&, int) override {}
    void WriteFloat(const QString&, const QString&, double) override {}
    void WriteDate(const QString&, const QString&, const QDate&) override {}
    void WriteTime(const QString&, const QString&, const QTime&) override {}
    void WriteDateTime(const QString&, const QString&, const QDateTime&) override {}
    void WriteString(const QString&, const QString&, const QString&) override {}
    void EraseSection(const QString&) override {}
};

namespace ReportSettings {
// A new storage of the active class: the engine's readers and writers of preferences
// go through it. The program's class is TppCustomIniNone.
std::unique_ptr<TppIniStorage> CreateStorage();
QString ActiveClassDescription();
} // namespace ReportSettings
