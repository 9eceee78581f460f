#pragma once
// The fonts of the report layouts. The layouts name the Windows faces Arial and Tahoma;
// they are drawn with free faces of the same metrics (Liberation Sans for Arial; Tahoma
// from the Wine font package when installed, else DejaVu Sans), so that a text breaks
// into lines as it does on the stations of the product's other programs. Texts are
// measured on a fixed reference of 1200 dots per inch without hinting, so the line breaks
// are the same on the screen, in a PDF and on a printer.
#include "report/ReportModel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

namespace ReportFonts {

inline constexpr double ReferenceDpi = 1200;

// Installs the substitutions (once; needs a QGuiApplication).
void install();

// The font of the item at its point size, for drawing on a device of its own resolution.
QFont font(const ReportFont& spec);

// Metrics on the reference (cached per font).
const QFontMetricsF& metrics(const ReportFont& spec);

// In millimetres on the reference.
double lineHeight(const ReportFont& spec);
double textWidth(const ReportFont& spec, const QString& text);

// Breaks text into lines no wider than width (millimetres): at line feeds, then between
// words, and inside a word that alone is too wide.
QStringList wrap(const ReportFont& spec, const QString& text, double width);

} // namespace ReportFonts
