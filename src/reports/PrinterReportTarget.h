#pragma once
// A report target that prints: each page is drawn onto the printer's paper, from its
// corner (the printer's own margins are not added to the report's).
#include "report/ReportTarget.h"

#include <memory>

class QPainter;
class QPrinter;

class PrinterReportTarget : public ReportTarget
{
public:
    explicit PrinterReportTarget(QPrinter* printer);
    // The target keeps the printer and frees it last.
    explicit PrinterReportTarget(std::unique_ptr<QPrinter> printer);
    ~PrinterReportTarget() override;
    bool beginDocument(const PageSetup& page, int pageCount) override;
    bool addPage(int index, const PageOps& ops) override;
    bool endDocument() override;

    // Whether the station has a printer at all.
    static bool PrinterInstalled();

private:
    std::unique_ptr<QPrinter> m_ownedPrinter;
    QPrinter* m_printer;
    std::unique_ptr<QPainter> m_painter;
    bool m_first = true;
};
