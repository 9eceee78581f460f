#pragma once
// The holder of the module's built-in reports (never shown): the "Medication List" over
// the configuration module's medications and the master configuration module's logo, and
// the print sequence the medication editor's "Print Medication List" button runs.
//
//   PrintMedicationList(modules, owner);   // the preview, maximised, until it is closed
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"
#include "report/ReportModel.h"

#include <functional>
#include <memory>

class DataSet;
class TfraReportPreviewer;

// The engine's preview window: the preview frame with its Close button.
class TppPrintPreview : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TppPrintPreview(const BandedReport* report, QWidget* AOwner = nullptr);
    TfraReportPreviewer* Previewer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

class TfrmVardoRpts : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmVardoRpts(const EditorContext& modules, QWidget* AOwner = nullptr);
    ~TfrmVardoRpts() override;

    DataSet* dbpMedList = nullptr; // the medications (dsCFGMedication's dataset)
    DataSet* dbpCFGLOGO = nullptr; // the primary agency's logo row
    std::unique_ptr<BandedReport> rptMedList;

    // The agency name of the title: GetAgencyInfo("NAME") without surrounding blanks.
    QString ppDBAgencyGetText() const;
    void rptMedListPreviewFormCreate(QWidget* previewForm);
    // Shows the report in the preview window until it is closed.
    void rptMedListPrint();

    // Tests act on the preview window here instead of its modal loop.
    static std::function<void(TppPrintPreview*)> previewHook;
};

// The holder while a print request runs (at most one at a time).
extern TfrmVardoRpts* frmVardoRpts;

// The medication list through the preview window (hourglass while it is prepared).
void PrintMedicationList(const EditorContext& modules, QWidget* owner = nullptr);
