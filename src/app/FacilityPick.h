#pragma once
// The pick dialogs over the configuration data module's facilities and ID-card templates:
// a lookup dialog described once (data source, columns, search and key field, caption,
// single or multiple selection) and shown on demand with Execute(). The window exists
// only while Execute() runs. The data module shows no window; TVardoPickDialogs holds its
// three pick dialogs and gives the module the facility chooser of CreateFacilityString:
//
//   TVardoPickDialogs* picks = InstallVardoPickDialogs(*dtmVARDO);   // once, after creating it
//   if (picks->dlstSelectFaci->Execute())
//       use(picks->dlstSelectFaci->SelectedKeys().value(0));
//
// OnInitDialog runs after the window is built and before it is shown; OnCloseDialog runs
// when it closes by either button, while the window (and its selection) still exists.
#include "widgets/DbGrid.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class DataSource;
class LookupDialog;
class QWidget;
class TdtmVARDO;

class TPickDialog : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(TPickDialog*)>;

    explicit TPickDialog(QObject* owner = nullptr);
    ~TPickDialog() override;

    QString Caption;
    DataSource* LookupSource = nullptr;
    QList<DbGridColumn> Columns;
    QString SearchField;
    QString KeyField;
    bool MultiSelect = false;
    bool UpperCaseSearch = true; // what is typed into the search box is shown in upper case
    int MaxHeight = 0;           // pixels; 0 = no limit

    Handler OnInitDialog;
    Handler OnCloseDialog;

    // Shows the dialog modally; true when confirmed.
    bool Execute(QWidget* parent = nullptr);
    // The dialog while Execute() runs (null otherwise).
    LookupDialog* Dialog() const { return m_dialog; }
    // Keys of the chosen rows (in row order); kept after the dialog closed.
    QVariantList SelectedKeys() const { return m_selected; }
    // While the dialog is open: the keys of the chosen rows (row order), their number,
    // and choosing one more row.
    QVariantList CurrentKeys() const;
    int SelectedCount() const { return int(CurrentKeys().size()); }
    void SelectRow(int row);

private:
    LookupDialog* m_dialog = nullptr;
    QVariantList m_selected;
};

// The pick dialogs of the configuration data module: dlstSelectFaci and dlstSelectMultiFaci
// over tblCFGFACI ("Select Your Facility"), dlgInmateIDTemplates over the ID-card
// templates ("Select an ID template layout"). Created as a child of the module; while it
// lives, the module's CreateFacilityString shows dlstSelectMultiFaci.
class TVardoPickDialogs : public QObject
{
    Q_OBJECT
public:
    explicit TVardoPickDialogs(TdtmVARDO& AModule);
    ~TVardoPickDialogs() override;

    TPickDialog* dlstSelectFaci = nullptr;       // one facility
    TPickDialog* dlstSelectMultiFaci = nullptr;  // several facilities (CreateFacilityString)
    TPickDialog* dlgInmateIDTemplates = nullptr; // an ID-card template layout

private:
    QPointer<TdtmVARDO> m_module;
    QVariantList m_pickedFacilities;
};

// The module's pick dialogs, created on the first call.
TVardoPickDialogs* InstallVardoPickDialogs(TdtmVARDO& AModule);
