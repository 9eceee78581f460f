#pragma once
// The "Medication List" layout (rptMedList): every medication of the site on US Legal
// paper in two columns, with the agency's name and logo in the title.
//
//   MedListReport::Sources sources{medications, logo, [] { return GetAgencyInfo("NAME"); }};
//   auto report = MedListReport::build(sources);
//   ReportLayout layout(*report);
//
// WriteMedicationListPdf does all of it for a site, as jailcfg-admin's
// "report medications" does.
#include "report/ReportModel.h"

#include <QString>
#include <functional>
#include <memory>

class DataSet;
class TdtmMastCfg;

namespace MedListReport {

struct Sources
{
    DataSet* medications = nullptr; // the dbpMedList pipeline: CFGMEDICATION in list order
    DataSet* logo = nullptr;        // the dbpCFGLOGO pipeline: the primary agency's logo row
    // The agency name of the title (the DBAgency item's get-text event).
    std::function<QString()> agencyName;
    ReportDateFormats dateFormats = ReportDateFormats::fromLocale();
};

std::unique_ptr<BandedReport> build(const Sources& sources);

// The text of the title's agency item: the name given, without surrounding blanks.
QString ppDBAgencyGetText(const std::function<QString()>& agencyName);

// The medications in the order of the medication list (name, then number).
QString medicationListSql();

} // namespace MedListReport

// Writes the medication list of the site that mastCfg works on to a PDF file: the
// medications from the jail database, the logo and agency name through mastCfg (which must
// be the program's master configuration module, dtmMastCfg). False with the reason in
// *error when the site cannot be read or the file cannot be written.
bool WriteMedicationListPdf(TdtmMastCfg& mastCfg, const QString& fileName, QString* error,
                            int* pageCount = nullptr);
