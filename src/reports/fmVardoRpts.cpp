/*
 * Runs the printing of the medication list. PrintMedicationList creates the global holder, which
 * builds the report from the configuration module's medication table, the master configuration's
 * logo table, the agency name and the format settings. It then shows that report in a modal
 * preview and deletes the holder again, even when an exception is thrown. While the preview is
 * being prepared the wait cursor is shown, and it changes to an arrow once the preview opens.
 * previewHook lets a caller take the preview window instead of running its modal loop.
 */
#include "reports/fmVardoRpts.h"

#include "app/KvFormatSettings.h"
#include "app/dmVARDO.h"
#include "foundation/KvMSAccess.h"
#include "reportlayouts/MedListReport.h"
#include "reports/faReportPreviewer.h"
#include "settings/dmMastCfg.h"

#include <QApplication>
#include <QVBoxLayout>

TfrmVardoRpts* frmVardoRpts = nullptr;
// When set, rptMedListPrint passes the preview window to this function and does not call exec(),
// so nothing blocks.
std::function<void(TppPrintPreview*)> TfrmVardoRpts::previewHook;

TppPrintPreview::TppPrintPreview(const BandedReport* report, QWidget* AOwner) : TOrvThemeForm(AOwner)
{
    setObjectName(QStringLiteral("ppPrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    Previewer = new TfraReportPreviewer(this);
    Previewer->setCloseButtonVisible(true);
    Previewer->setRedactionModeAvailable(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Previewer);
    resize(900, 700);
    // The report is only borrowed here; the TfrmVardoRpts that owns it through rptMedList has to
    // outlive this window.
    Previewer->setReport(report);
}

void TppPrintPreview::showEvent(QShowEvent* event)
{
    TOrvThemeForm::showEvent(event);
    Previewer->FrameShow();
}

TfrmVardoRpts::TfrmVardoRpts(const EditorContext& modules, QWidget* AOwner) : TOrvThemeForm(AOwner)
{
    setObjectName(QStringLiteral("frmVardoRpts"));
    setWindowTitle(QStringLiteral("Jail Configuration Reports"));
    dbpMedList = modules.vardoModule().tblCFGMedication;
    // Without a master configuration module the logo source is null, and the report is built
    // without a logo table.
    dbpCFGLOGO = modules.mastCfg ? modules.mastCfg->tblCFGLOGO : nullptr;
    MedListReport::Sources sources;
    sources.medications = dbpMedList;
    sources.logo = dbpCFGLOGO;
    // A lambda, so the agency name is looked up when the report asks for it, not when the form is
    // built.
    sources.agencyName = [] { return GetAgencyInfo(QStringLiteral("NAME")); };
    const TKvFormatSettings& formats = KvFormatSettings();
    sources.dateFormats = {formats.ShortDateFormat, formats.LongDateFormat, formats.ShortTimeFormat,
                           formats.LongTimeFormat};
    rptMedList = MedListReport::build(sources);
}

TfrmVardoRpts::~TfrmVardoRpts() = default;

QString TfrmVardoRpts::ppDBAgencyGetText() const
{
    return MedListReport::ppDBAgencyGetText([] { return GetAgencyInfo(QStringLiteral("NAME")); });
}

void TfrmVardoRpts::rptMedListPreviewFormCreate(QWidget* previewForm)
{
    previewForm->setWindowState(previewForm->windowState() | Qt::WindowMaximized);
}

void TfrmVardoRpts::rptMedListPrint()
{
    // A stack object owned by this form, destroyed when the method returns, which happens after
    // the preview closes or the hook returns.
    TppPrintPreview preview(rptMedList.get(), this);
    rptMedListPreviewFormCreate(&preview);
    // This pops the wait cursor pushed by PrintMedicationList and pushes an arrow, so the stack
    // stays one deep. The restore in finish then removes the arrow.
    QApplication::restoreOverrideCursor();
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    if (previewHook)
        previewHook(&preview);
    else
        preview.exec();
}

void PrintMedicationList(const EditorContext& modules, QWidget* owner)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto finish = [] {
        delete frmVardoRpts;
        frmVardoRpts = nullptr;
        QApplication::restoreOverrideCursor();
    };
    // If the constructor or the print throws, the holder is still deleted and the cursor restored
    // before the exception goes on.
    try {
        frmVardoRpts = new TfrmVardoRpts(modules, owner);
        frmVardoRpts->rptMedListPrint();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
