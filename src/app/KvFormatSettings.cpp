/*
 * Holds shared date and time format settings taken from the system locale. It also turns format
 * strings written with d, m, n, y, h, s, z and t letter runs into Qt date/time format syntax,
 * expanding the shorthand runs from those settings. Changes made through the reference that
 * KvFormatSettings returns affect the next conversion.
 */
#include "app/KvFormatSettings.h"

#include <QLocale>

namespace {

TKvFormatSettings systemFormats()
{
    const QLocale loc = QLocale::system();
    // Removes " t", then any other t (Qt's time-zone symbol), and trims, so "h:mm:ss t" becomes
    // "h:mm:ss".
    auto noZone = [](QString f) { return f.remove(QLatin1String(" t")).remove(QLatin1Char('t')).trimmed(); };
    return TKvFormatSettings{loc.dateFormat(QLocale::ShortFormat), loc.dateFormat(QLocale::LongFormat),
                             noZone(loc.timeFormat(QLocale::ShortFormat)),
                             noZone(loc.timeFormat(QLocale::LongFormat))};
}

} // namespace

TKvFormatSettings& KvFormatSettings()
{
    // Built from the locale on the first call; callers get a reference, so their assignments
    // persist for later calls.
    static TKvFormatSettings settings = systemFormats();
    return settings;
}

void KvResetFormatSettings()
{
    // Overwrites in place, so references already held see the reloaded formats.
    KvFormatSettings() = systemFormats();
}

QString KvFormatToQt(const QString& format)
{
    QString out;
    const qsizetype n = format.size();
    bool lastWasHour = false;
    // Length of the run of the letter at i, ignoring case: at the start of "mmM" it is 3.
    auto run = [&](qsizetype i) {
        qsizetype j = i;
        while (j < n && format.at(j).toLower() == format.at(i).toLower())
            ++j;
        return j - i;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = format.at(i);
        const QChar lc = c.toLower();
        // Quoted text is copied as a Qt single-quoted literal, with inner single quotes doubled; a
        // missing closing quote takes the rest of the string.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(c, i + 1);
            const QString literal = format.mid(i + 1, (end < 0 ? n : end) - i - 1);
            out += QLatin1Char('\'') + QString(literal).replace(QLatin1Char('\''), QLatin1String("''")) +
                   QLatin1Char('\'');
            i = end < 0 ? n : end + 1;
            continue;
        }
        // Tested before the letter runs, so these letters are not read as month or minute symbols.
        // The case of the first letter chooses AP or ap.
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += format.at(i).isUpper() ? QStringLiteral("AP") : QStringLiteral("ap");
            i += 5;
            continue;
        }
        if (format.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AP");
            i += 4;
            continue;
        }
        if (format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += format.at(i).isUpper() ? QStringLiteral("AP") : QStringLiteral("ap");
            i += 3;
            continue;
        }
        const qsizetype len = run(i);
        // Six or more d give the long date format and exactly five the short one; one to four stay
        // as d: "ddddd" gives ShortDateFormat.
        if (lc == QLatin1Char('d')) {
            if (len >= 6)
                out += KvFormatSettings().LongDateFormat;
            else if (len == 5)
                out += KvFormatSettings().ShortDateFormat;
            else
                out += QString(len, QLatin1Char('d'));
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            // m is minutes only right after an h run, because separators do not reset lastWasHour;
            // so "h:mm" keeps mm, while "mm/dd" becomes MM.
            if (lastWasHour && len <= 2)
                out += QString(len, QLatin1Char('m'));
            else
                out += QString(qMin<qsizetype>(len, 4), QLatin1Char('M'));
            lastWasHour = false;
        } else if (lc == QLatin1Char('n')) {
            // n is always minutes, at most two digits.
            out += QString(qMin<qsizetype>(len, 2), QLatin1Char('m'));
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            // One or two y give yy; three or more give yyyy.
            out += len <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            out += QString(qMin<qsizetype>(len, 2), QLatin1Char('h'));
            lastWasHour = true;
        } else if (lc == QLatin1Char('s')) {
            out += QString(qMin<qsizetype>(len, 2), QLatin1Char('s'));
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            // Three or more z give milliseconds with three digits.
            out += len >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            lastWasHour = false;
        } else if (lc == QLatin1Char('t')) {
            // A t run of two or more gives the long time format; a single t gives the short one.
            out += len >= 2 ? KvFormatSettings().LongTimeFormat : KvFormatSettings().ShortTimeFormat;
            lastWasHour = false;
        } else if (c.isLetter()) {
            // Any other letter would be a Qt format symbol: keep it as text.
            out += QLatin1Char('\'') + format.mid(i, len) + QLatin1Char('\'');
        } else {
            out += format.mid(i, len); // separators keep "h:mm" recognising minutes
        }
        // Each run-based branch consumes the whole run at once.
        i += len;
    }
    return out;
}
