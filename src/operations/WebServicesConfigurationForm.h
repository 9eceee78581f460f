#pragma once
// Configure Web Services: the addresses of the web services the product's other modules
// call (CfgWebServices). The services themselves are fixed by the database: the grid
// edits addresses in place, never adds a row, and keeps the service names read-only
// (other modules look a service up by its name). Every row stored gets the time of the
// change and the personnel number of the signed-in user.
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"

class DataSource;
class DbGrid;
class QPushButton;
class TKvMSTable;

class TfrmWebServices : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmWebServices(const EditorContext& modules, QWidget* AOwner = nullptr);
    ~TfrmWebServices() override;

    TKvMSTable* tblWebServices = nullptr;
    DataSource* dsWebServices = nullptr;
    DbGrid* grdServices = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    void done(int result) override;

private:
    void tblWebServicesBeforePost();
    void CloseTable() noexcept;

    const EditorContext m_modules;
};
