/*
 * Lays out the medication list as a banded report. It has a title band with double rules, the
 * agency name and logos, a repeating page header, column captions, one detail row per medication
 * in two page columns, and a footer with the print time and page description. build only arranges
 * items; the data comes through Sources, whose medications dataset feeds the detail band and whose
 * logo dataset feeds the two title images. WriteMedicationListPdf opens those datasets for a site,
 * builds and lays out the report, and prints it to a PDF. It turns a caught EKvException into a
 * false return with its message.
 */
#include "reportlayouts/MedListReport.h"

#include "foundation/KvConfigInfo.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/KvExceptions.h"
#include "report/ReportLayout.h"
#include "report/ReportTarget.h"
#include "settings/SiteConnection.h"
#include "settings/dmMastCfg.h"

#include <QObject>

namespace MedListReport {

namespace {

ReportFont arial(double size, bool bold = false)
{
    return ReportFont{QStringLiteral("Arial"), size, bold};
}

// The Legal sheet's 215.9 mm less the 6.35 mm left and right margins is 203.2 mm. The title and
// header rules and centred captions span this width.
constexpr double kPageWidth = 203.2; // inside the margins
constexpr double kLogoWidth = 26.988;
constexpr double kLogoHeight = 26.723;

} // namespace

// With no name function set, the title's agency item shows an empty string.
QString ppDBAgencyGetText(const std::function<QString()>& agencyName)
{
    return agencyName ? agencyName().trimmed() : QString();
}

QString medicationListSql()
{
    // The table hint reads without waiting on other transactions' locks, so the list can include
    // rows that are not yet committed.
    return QStringLiteral(
        "SELECT MEDICATIONNAME, MEDICATIONNO, UNIQUEKEY, COST, MEDICATIONDESCR, MEDICATIONPURPOSE\n"
        "FROM CFGMEDICATION (READUNCOMMITTED)\n"
        "ORDER BY MEDICATIONNAME, MEDICATIONNO");
}

std::unique_ptr<BandedReport> build(const Sources& sources)
{
    auto report = std::make_unique<BandedReport>();
    BandedReport& r = *report;
    r.name = QStringLiteral("rptMedList");
    r.pipeline = sources.medications;
    r.dateFormats = sources.dateFormats;
    PageSetup& page = r.page;
    page.pageSize = QPageSize(QPageSize::Legal);
    page.orientation = QPageLayout::Portrait;
    page.margins = QMarginsF(6.35, 6.35, 6.35, 19.05);
    // Two columns of 99.06 mm: the second starts at 6.35 + 99.06 = 105.41 mm, right where the
    // first ends.
    page.columns = 2;
    page.columnWidth = 99.06;
    page.columnPositions = {6.35, 105.41};
    page.printerName = QStringLiteral("Default");
    page.documentName = QStringLiteral("Report");

    ReportBand& title = r.band(BandKind::Title);
    title.height = 33.867;
    title.add(ReportItem::line({0, 0, kPageWidth, 0}, 1.5, LineStyle::Double));
    // The logos appear only when a logo dataset is given; otherwise the title holds just its text
    // and rules.
    if (sources.logo) {
        title
            .add(ReportItem::dbImage(sources.logo, QStringLiteral("AGENCYLOGO"),
                                     {1.323, 2.91, kLogoWidth, kLogoHeight}))
            .name = QStringLiteral("imgLogoLeft");
        title
            .add(ReportItem::dbImage(sources.logo, QStringLiteral("AGENCYLOGO"),
                                     {175.419, 2.381, kLogoWidth, kLogoHeight}))
            .name = QStringLiteral("imgLogoRight");
    }
    ReportItem& agency =
        title.add(ReportItem::label(QString(), {39.688, 4.498, 123.825, 0}, arial(16), Qt::AlignHCenter));
    agency.name = QStringLiteral("DBAgency");
    // The lambda captures a copy of the name function, so the item does not depend on sources
    // after build returns.
    agency.onGetText = [name = sources.agencyName] { return ppDBAgencyGetText(name); };
    title.add(ReportItem::label(QStringLiteral("MEDICATION LIST"), {0, 16.404, kPageWidth, 0},
                                arial(20, true), Qt::AlignHCenter));
    title.add(ReportItem::line({0, 30.427, kPageWidth, 0}, 1.5, LineStyle::Double));

    ReportBand& header = r.band(BandKind::PageHeader);
    header.height = 10.054;
    header.add(ReportItem::label(QStringLiteral("MEDICATION LIST"), {0, 1.058, kPageWidth, 0},
                                 arial(14, true), Qt::AlignHCenter));
    header.add(ReportItem::line({0, 7.408, kPageWidth, 0}, 0.75, LineStyle::Double));

    ReportBand& columnHeader = r.band(BandKind::ColumnHeader);
    columnHeader.height = 6.35;
    // The caption lefts roughly match the left edges of the detail fields below, so each caption
    // heads its column.
    const struct
    {
        const char* caption;
        double left;
    } captions[] = {
        {"Name", 2.381}, {"No", 30.163}, {"Cost", 40.217}, {"Description", 52.652}, {"Purpose", 75.671}};
    for (const auto& c : captions)
        columnHeader.add(
            ReportItem::label(QString::fromLatin1(c.caption), {c.left, 1.058, 0, 0}, arial(8, true)));
    // The underline runs from 1.323 to 98.425 mm, inside the 99.06 mm column, and repeats in each
    // column.
    columnHeader.add(ReportItem::line({1.323, 5.292, 97.102, 0}, 0.75));

    ReportBand& detail = r.band(BandKind::Detail);
    detail.height = 5.556;
    const ReportFont detailFont = arial(8);
    // The name wraps within its width; it grows its row like the two memos, so that no
    // part of a long name is cut off.
    ReportItem& name = detail.add(
        ReportItem::dbText(QStringLiteral("MEDICATIONNAME"), {1.323, 0.529, 27.781, 0}, detailFont));
    name.wordWrap = true;
    name.stretch = true;
    detail.add(ReportItem::dbText(QStringLiteral("MEDICATIONNO"), {30.692, 0.529, 9.26, 0}, detailFont));
    ReportItem& cost =
        detail.add(ReportItem::dbText(QStringLiteral("COST"), {40.217, 0.529, 11.1, 0}, detailFont));
    cost.displayFormat = QStringLiteral("$####.##");
    cost.alignment = Qt::AlignRight;
    detail.add(ReportItem::dbMemo(QStringLiteral("MEDICATIONDESCR"), {52.917, 0.529, 19.05, 0}, detailFont));
    detail.add(
        ReportItem::dbMemo(QStringLiteral("MEDICATIONPURPOSE"), {75.142, 0.529, 19.844, 0}, detailFont));
    detail.bottomOffset = 0.529;

    ReportBand& footer = r.band(BandKind::PageFooter);
    footer.height = 9.26;
    footer.add(ReportItem::line({0, 0, kPageWidth, 0}, 1.0, LineStyle::Double));
    footer.add(ReportItem::label(QStringLiteral("Printed On:"), {2.381, 2.646, 0, 0}, arial(12, true)));
    ReportItem& printed = footer.add(ReportItem::systemVariable(
        SystemVariableKind::PrintDateTime, {32.379, 2.646, 38.693, 0}, arial(12, true), Qt::AlignHCenter));
    printed.displayFormat = QStringLiteral("ddddd t");
    footer.add(
        ReportItem::systemVariable(SystemVariableKind::PageSetDesc, {173.302, 2.646, 0, 0}, arial(12, true)));
    return report;
}

} // namespace MedListReport

bool WriteMedicationListPdf(TdtmMastCfg& mastCfg, const QString& fileName, QString* error, int* pageCount)
{
    // The query is created as a child of owner, and the connection receives the same owner. When
    // owner goes out of scope on any return, including the catch, its children go with it.
    QObject owner;
    try {
        TKvSQLDatabase* dbJail =
            NewSiteConnection(&owner, QStringLiteral("dbJail"), mastCfg.KvConfigInfo, QStringLiteral("JAIL"));
        auto* medications = new TKvMSQuery(&owner);
        medications->setObjectName(QStringLiteral("qryMedList"));
        medications->setConnection(dbJail);
        medications->setSql(MedListReport::medicationListSql());
        medications->setReadOnly(true);
        medications->open();
        // The logo table is opened here and closed again before the success return and in the
        // catch.
        mastCfg.tblCFGLOGO->open();
        MedListReport::Sources sources{medications, mastCfg.tblCFGLOGO,
                                       [] { return GetAgencyInfo(QStringLiteral("NAME")); }};
        const auto report = MedListReport::build(sources);
        // The layout is computed once; pageCount and print both use it.
        ReportLayout layout(*report);
        if (pageCount) *pageCount = layout.pageCount();
        PdfReportTarget pdf(fileName);
        if (!layout.print(pdf)) {
            if (error) *error = pdf.errorString();
            return false;
        }
        mastCfg.tblCFGLOGO->close();
        return true;
    } catch (const EKvException& e) {
        mastCfg.tblCFGLOGO->close();
        if (error) *error = e.message();
        return false;
    }
}
