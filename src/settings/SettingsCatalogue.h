#pragma once
// The settings catalogue: every site-wide setting this program reads or writes, declared
// once (foundation/SiteSettingDeclarations.h), and typed reads and writes through the shared
// settings module by those declarations.
//
//   if (SettingsCatalogue::ReadBoolean(SiteSettings::SealCases)) ...
//   SettingsCatalogue::WriteInteger(SiteSettings::DaysUntilNextReclass, 45);
//
// Reads and writes go through the given module, the program's dtmSharedINI unless another
// is named; without a module a read gives the default and a write does nothing. The stored
// text follows the declaration's encoding; a read of a text the encoding does not accept
// gives the default.
#include "foundation/SiteSettingDeclarations.h"

#include <QList>
#include <QString>
#include <span>

class TdtmSharedINI;

namespace SettingsCatalogue {

std::span<const SiteSetting* const> All();

// The declaration of a group and name (compared without regard to letter case, as the
// database compares them); nullptr when the catalogue has none.
const SiteSetting* Find(const QString& group, const QString& name);

// How an encoding is shown to people: "TRUE/FALSE", "1/0", "number", "text".
QString EncodingName(SettingEncoding encoding);

// Why the text may not be stored for the setting (empty when it may): a number outside the
// declared range, or not a whole number where a range is declared.
QString Refusal(const SiteSetting& setting, const QString& text);

// The stored text of a value in the setting's encoding.
QString EncodeBoolean(const SiteSetting& setting, bool value);
QString EncodeInteger(int value);

// Reads with the declared default (settings declared without one read false, 0 or empty).
bool ReadBoolean(const SiteSetting& setting, TdtmSharedINI* module = nullptr);
int ReadInteger(const SiteSetting& setting, TdtmSharedINI* module = nullptr);
QString ReadText(const SiteSetting& setting, TdtmSharedINI* module = nullptr);
// Reads with the caller's default.
bool ReadBoolean(const SiteSetting& setting, bool callerDefault, TdtmSharedINI* module = nullptr);
int ReadInteger(const SiteSetting& setting, int callerDefault, TdtmSharedINI* module = nullptr);

void WriteBoolean(const SiteSetting& setting, bool value, TdtmSharedINI* module = nullptr);
void WriteInteger(const SiteSetting& setting, int value, TdtmSharedINI* module = nullptr);
void WriteText(const SiteSetting& setting, const QString& value, TdtmSharedINI* module = nullptr);

} // namespace SettingsCatalogue
