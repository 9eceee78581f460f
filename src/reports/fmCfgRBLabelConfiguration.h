#pragma once
// The list of label printer types ("Label Printer Types", the table CfgLabelPrinters of
// the configuration module the window is given): add, view/edit and delete through the
// label configuration editor. A new type is written only when its editor is confirmed,
// so other stations never see a blank row.
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"
#include "reportlayouts/LabelSampleReport.h"

#include <functional>

class DataSet;
class DbGrid;
class QPushButton;

class TfrmCfgRBLabelConfiguration : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmCfgRBLabelConfiguration(const EditorContext& modules, QWidget* AOwner = nullptr);
    ~TfrmCfgRBLabelConfiguration() override;

    DbGrid* DBGridCFGCTQ;
    QPushButton* btnAdd;
    QPushButton* btnViewEdit;
    QPushButton* btnDelete;
    QPushButton* btnClose;

    // The editor the commands open (EditLabelConfiguration unless replaced by a test).
    std::function<bool(TLabelConfiguration&, QWidget*)> editLabelConfiguration;

    static TLabelConfiguration ReadRecord(DataSet* table);
    static void WriteRecord(DataSet* table, const TLabelConfiguration& config);

public slots:
    void btnAddClick();
    void btnViewEditClick();
    void btnDeleteClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    DataSet* m_table;
};
