/*
 * This file implements the catalogue. It looks settings up in SiteSettings::All, provides display
 * and validation helpers, and does typed reads and writes. Each read or write first resolves a
 * module: the one given, else the global dtmSharedINI. It then calls that module's GetXValue or
 * WriteXValue with the declaration's group and name. Boolean access branches on the declared
 * encoding. OneZero settings go through string calls and count only the text "1" as true, while
 * TrueFalse settings use the module's boolean calls. The overloads that use the declared default
 * work it out from DefaultText and then delegate to the caller-default overloads. That keeps the
 * no-module rule in one place.
 */
#include "settings/SettingsCatalogue.h"

#include "settings/dmSharedINI.h"

namespace SettingsCatalogue {

namespace {

// A null argument falls back to the global module, which may itself be null; every caller treats a
// null result as "no module".
TdtmSharedINI* moduleOr(TdtmSharedINI* module)
{
    return module ? module : dtmSharedINI;
}

// Turns DefaultText into a bool by the declaration's encoding: for OneZero only the exact text "1"
// is true, otherwise SharedIniText::ToBoolean decides with false for text it cannot read.
bool declaredBoolean(const SiteSetting& setting)
{
    const QString text = setting.DefaultText();
    return setting.encoding == SettingEncoding::OneZero ? text == QLatin1String("1")
                                                        : SharedIniText::ToBoolean(text, false);
}

} // namespace

std::span<const SiteSetting* const> All()
{
    return std::span<const SiteSetting* const>(SiteSettings::All);
}

// Linear search in declaration order; the first entry matching both group and name is returned, so
// with duplicate declarations the earlier one wins.
const SiteSetting* Find(const QString& group, const QString& name)
{
    for (const SiteSetting* s : SiteSettings::All)
        if (group.compare(s->Group(), Qt::CaseInsensitive) == 0 &&
            name.compare(s->Name(), Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

QString EncodingName(SettingEncoding encoding)
{
    switch (encoding) {
    case SettingEncoding::TrueFalse:
        return QStringLiteral("TRUE/FALSE");
    case SettingEncoding::OneZero:
        return QStringLiteral("1/0");
    case SettingEncoding::Number:
        return QStringLiteral("number");
    case SettingEncoding::Text:
        break;
    }
    return QStringLiteral("text");
}

QString Refusal(const SiteSetting& setting, const QString& text)
{
    // Only Number settings with at least one bound are checked; any text for Text, TrueFalse,
    // OneZero or unbounded Number settings gives no refusal.
    if (setting.encoding != SettingEncoding::Number || (!setting.HasMinimum() && !setting.HasMaximum()))
        return {};
    // Two different defaults come back alike only for a text that is a whole number.
    const int value = SharedIniText::ToInteger(text, 0);
    const bool ok = value == SharedIniText::ToInteger(text, 1);
    QString range;
    if (setting.HasMinimum() && setting.HasMaximum())
        range = QStringLiteral("from %1 to %2").arg(setting.minimum).arg(setting.maximum);
    else if (setting.HasMinimum())
        range = QStringLiteral("of at least %1").arg(setting.minimum);
    else
        range = QStringLiteral("of at most %1").arg(setting.maximum);
    // Example with bounds 1 and 90: text "120" parses to 120 under both defaults, so ok holds, and
    // 120 > 90 refuses "from 1 to 90"; text "abc" parses to 0 and then 1, so ok is false and it is
    // refused whatever the bounds.
    if (!ok || value < setting.minimum || value > setting.maximum)
        return QStringLiteral("%1 %2 takes a whole number %3").arg(setting.Group(), setting.Name(), range);
    return {};
}

QString EncodeBoolean(const SiteSetting& setting, bool value)
{
    if (setting.encoding == SettingEncoding::OneZero)
        return value ? QStringLiteral("1") : QStringLiteral("0");
    return SharedIniText::FromBoolean(value);
}

QString EncodeInteger(int value)
{
    return SharedIniText::FromInteger(value);
}

bool ReadBoolean(const SiteSetting& setting, TdtmSharedINI* module)
{
    return ReadBoolean(setting, declaredBoolean(setting), module);
}

bool ReadBoolean(const SiteSetting& setting, bool callerDefault, TdtmSharedINI* module)
{
    Q_ASSERT(setting.encoding == SettingEncoding::TrueFalse || setting.encoding == SettingEncoding::OneZero);
    TdtmSharedINI* m = moduleOr(module);
    if (!m) return callerDefault;
    // The default goes in as text, "1" for true, so a missing row is judged by the same "1"
    // comparison as a stored one.
    if (setting.encoding == SettingEncoding::OneZero) {
        // Only "1" switches it on; any other text, also "TRUE", is off.
        return m->GetStringValue(setting.Group(), setting.Name(),
                                 callerDefault ? QStringLiteral("1") : QString()) == QLatin1String("1");
    }
    return m->GetBooleanValue(setting.Group(), setting.Name(), callerDefault);
}

int ReadInteger(const SiteSetting& setting, TdtmSharedINI* module)
{
    // A declared default that is not a whole number becomes 0 through ToInteger's fallback.
    return ReadInteger(setting, SharedIniText::ToInteger(setting.DefaultText(), 0), module);
}

int ReadInteger(const SiteSetting& setting, int callerDefault, TdtmSharedINI* module)
{
    Q_ASSERT(setting.encoding == SettingEncoding::Number);
    TdtmSharedINI* m = moduleOr(module);
    return m ? m->GetIntegerValue(setting.Group(), setting.Name(), callerDefault) : callerDefault;
}

QString ReadText(const SiteSetting& setting, TdtmSharedINI* module)
{
    TdtmSharedINI* m = moduleOr(module);
    // There is no caller-default overload for text; the declared default serves both for an absent
    // row and when no module exists.
    return m ? m->GetStringValue(setting.Group(), setting.Name(), setting.DefaultText())
             : setting.DefaultText();
}

void WriteBoolean(const SiteSetting& setting, bool value, TdtmSharedINI* module)
{
    Q_ASSERT(setting.encoding == SettingEncoding::TrueFalse || setting.encoding == SettingEncoding::OneZero);
    TdtmSharedINI* m = moduleOr(module);
    if (!m) return;
    // OneZero settings are written through the integer form, 1 or 0, and TrueFalse ones through
    // the bool form, matching how ReadBoolean tells them apart.
    if (setting.encoding == SettingEncoding::OneZero)
        m->WriteBooleanValue(setting.Group(), setting.Name(), value ? 1 : 0);
    else
        m->WriteBooleanValue(setting.Group(), setting.Name(), value);
}

void WriteInteger(const SiteSetting& setting, int value, TdtmSharedINI* module)
{
    Q_ASSERT(setting.encoding == SettingEncoding::Number);
    if (TdtmSharedINI* m = moduleOr(module)) m->WriteIntegerValue(setting.Group(), setting.Name(), value);
}

void WriteText(const SiteSetting& setting, const QString& value, TdtmSharedINI* module)
{
    if (TdtmSharedINI* m = moduleOr(module)) m->WriteStringValue(setting.Group(), setting.Name(), value);
}

} // namespace SettingsCatalogue
