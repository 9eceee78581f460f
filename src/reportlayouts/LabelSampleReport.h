#pragma once
// A label printer type (a row of CfgLabelPrinters) and the sample sheet that shows it: one
// page of numbered label outlines placed as the type places its labels. Lengths are in
// inches, as the rows store them.
#include "report/ReportModel.h"

#include <QList>
#include <QString>
#include <memory>

class DataSet;

struct TLabelConfiguration
{
    QString Description;
    double PWidth = 8.5;
    double PHeight = 11;
    double MTop = 0.25;
    double MBottom = 0.25;
    double MLeft = 0.25;
    double MRight = 0.25;
    bool Portrait = true;
    qint16 ColumnCount = 1;
    double RowSpacing = 0;
    QString ColumnPositions; // "0.25,4.25": the left of each column, when there are two or more
    double CfgDetailWidth = 3.0;
    double CfgDetailHeight = 1.0;
};

namespace LabelSampleReport {

// The positions of ColumnPositions, one per column: a position the text lacks, or one
// that is not a number, reads as 0. Numbers are read with "." as the decimal point.
QList<double> columnPositions(const QString& text, int columnCount);
// The stored text of the positions: "," between them, "." in each number whatever the
// station's language, two decimals.
QString joinPositions(const QList<double>& positions);

// The sample sheet (ppLabelConfigReport) over numbers, a dataset with the integer field
// Number.
std::unique_ptr<BandedReport> build(const TLabelConfiguration& config, DataSet* numbers);

} // namespace LabelSampleReport
