/*
 * Makes report text measure the same wherever it is shown. install() sets the font substitutions
 * once, and font() builds an unhinted, kerned QFont from a layout's font spec. metrics() measures
 * that font on a fixed 1200-dpi device that cannot be painted on, caching one QFontMetricsF per
 * family, size and style. lineHeight, textWidth and wrap turn those dot measures into millimetres;
 * wrap breaks text greedily at line feeds, at spaces and, for overlong words, between characters.
 */
#include "report/ReportFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPaintDevice>
#include <memory>
#include <mutex>

namespace ReportFonts {

namespace {

// A paint device that only answers its resolution: the reference the texts are measured
// on, the same on every machine.
class ReferenceDevice : public QPaintDevice
{
public:
    // There is no engine: the device is only measured against, never painted on.
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return int(ReferenceDpi);
        case PdmWidth:
        case PdmHeight:
            // A nominal square of 10000 dots. At 1200 dpi its millimetre size is 10000 × 25.4 /
            // 1200 ≈ 211.7, which is reported as 211.
            return 10000;
        case PdmWidthMM:
        case PdmHeightMM:
            return int(10000 * 25.4 / ReferenceDpi);
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }
};

ReferenceDevice& reference()
{
    static ReferenceDevice device;
    return device;
}

// One dot is about 0.0212 mm, so a height of 240 dots comes to 5.08 mm.
constexpr double kMmPerDot = 25.4 / ReferenceDpi;

struct FontKey
{
    QString family;
    double size;
    bool bold;
    bool italic;
    // Equality and qHash use the size as an exact double, so 10 and 10.0001 get separate cache
    // entries.
    bool operator==(const FontKey&) const = default;
};
size_t qHash(const FontKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.family, k.size, k.bold, k.italic);
}

// Where the free Tahoma of the Wine font package lies (outside the fontconfig folders).
const char* const kTahomaFiles[] = {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"};

} // namespace

void install()
{
    static std::once_flag once;
    // The substitutions and the font files are set up once per process, before any text is
    // resolved.
    std::call_once(once, [] {
        QFont::insertSubstitutions(
            QStringLiteral("Arial"),
            {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")});
        // The Wine files are loaded only when no system Tahoma exists. DejaVu Sans stands in only
        // when neither source provides Tahoma.
        if (!QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) {
            for (const char* file : kTahomaFiles)
                if (QFile::exists(QString::fromLatin1(file)))
                    QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        }
        if (!QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
            QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans")});
    });
}

QFont font(const ReportFont& spec)
{
    // Called here so that every font is built after the substitutions exist.
    install();
    QFont f(spec.family);
    f.setPointSizeF(spec.pointSize);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    // No hinting keeps glyph advances independent of the device's resolution, so measured widths
    // and drawn widths agree.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

const QFontMetricsF& metrics(const ReportFont& spec)
{
    // Layout runs on the user-interface thread only.
    static QHash<FontKey, std::shared_ptr<QFontMetricsF>> cache;
    const FontKey key{spec.family, spec.pointSize, spec.bold, spec.italic};
    auto it = cache.find(key);
    // Each metrics object lives behind a shared_ptr, so the returned reference keeps its address
    // when later inserts make the hash move its values. Entries are never removed.
    if (it == cache.end()) it = cache.insert(key, std::make_shared<QFontMetricsF>(font(spec), &reference()));
    return *it.value();
}

double lineHeight(const ReportFont& spec)
{
    return metrics(spec).height() * kMmPerDot;
}

double textWidth(const ReportFont& spec, const QString& text)
{
    return metrics(spec).horizontalAdvance(text) * kMmPerDot;
}

QStringList wrap(const ReportFont& spec, const QString& text, double width)
{
    const QFontMetricsF& fm = metrics(spec);
    // The width in dots: 50 mm is 50 × 1200 / 25.4 ≈ 2362 dots.
    const double limit = width / kMmPerDot;
    QStringList lines;
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        // A paragraph that fits is kept whole, and an empty one is kept as an empty line.
        if (fm.horizontalAdvance(paragraph) <= limit) {
            lines << paragraph;
            continue;
        }
        QString line;
        const QStringList words = paragraph.split(QLatin1Char(' '));
        for (const QString& word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(candidate) <= limit) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) lines << line;
            line = word;
            // A word wider than the line on its own is cut where it has to be.
            while (line.size() > 1 && fm.horizontalAdvance(line) > limit) {
                int fit = 1;
                while (fit < line.size() && fm.horizontalAdvance(line.left(fit + 1)) <= limit)
                    ++fit;
                lines << line.left(fit);
                line = line.mid(fit);
            }
        }
        // Whatever remains after the last word closes the paragraph.
        lines << line;
    }
    return lines;
}

} // namespace ReportFonts
