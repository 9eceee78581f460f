#pragma once
// The commissary vendors (CFGVENDOR) with their interface settings, a code list
// (CommissaryVendorListDescription) whose rows are edited in TfrmCFGVendoredit, and the
// site-wide options that say when inmate data is synchronised with the vendors (settings
// group "Commissary").
//
// The options are written as soon as they are changed, each on its own, and read back:
// a write that fails is reported and the box shows what is stored. The check-out choices are
// enabled exactly while "Synch Data when Inmate Check Out?" is ticked; clearing it leaves
// the stored choice as it was.
//
// View/Edit and Delete are enabled only while there is a current vendor.
//
// Object names: "frmCFGCommissaryInterface"; the grid "dbgrdCFGVendor"; "bbAdd", "bbEdit",
// "bbDelete", "btnClose"; the groups "grpModifyVendor" and "grpGlobalVendorOptions";
// "cbSynchWhenReleased", "cbSynchWhenCheckOut", the radio group "rgSynchCheckOutWhen"
// with "rbIfCellKept", "rbIfCellNotKept" and "rbBoth".
#include "editors/CodeTableDescription.h"
#include "editors/fmCodeTableList.h"

class DataSet;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;

class TfrmCFGCommissaryInterface : public TfrmCodeTableList
{
    Q_OBJECT
public:
    TfrmCFGCommissaryInterface(const CodeTableDescription& description, const EditorContext& modules,
                               QWidget* owner = nullptr);
    ~TfrmCFGCommissaryInterface() override;

    DbGrid* dbgrdCFGVendor = nullptr;
    QPushButton* bbAdd = nullptr;
    QPushButton* bbEdit = nullptr;
    QPushButton* bbDelete = nullptr;
    QCheckBox* cbSynchWhenReleased = nullptr;
    QCheckBox* cbSynchWhenCheckOut = nullptr;
    QGroupBox* rgSynchCheckOutWhen = nullptr;
    QRadioButton* rbIfCellKept = nullptr;
    QRadioButton* rbIfCellNotKept = nullptr;
    QRadioButton* rbBoth = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadOptions();
    void UpdateButtons();

    QButtonGroup* m_checkOutWhen = nullptr;
    bool m_optionsLoaded = false;
};

// The list's description (menu command "Vendor1").
CodeTableDescription CommissaryVendorListDescription();
// The delete question for the vendor of the current row.
QString VendorDeleteQuestion(DataSet* vendor);
