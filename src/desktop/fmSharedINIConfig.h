#pragma once
// Unit fmSharedINIConfig: a small window that edits the values of one group of the
// shared settings table in a grid (name read only, value editable). Edits are written
// by the query's own update statements as the user moves off a row or closes the window.
//
//   ShowSharedINIConfig("JailUserStrings", "User Defined Labels");
#include "desktop/utThemeSupport.h"

class DataSet;
class DataSource;
class DbGrid;
class QPushButton;
class TKvConfigInfo;
class TKvSQLDatabase;

class TfrmSharedINIConfig : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmSharedINIConfig(QWidget* AOwner = nullptr);
    ~TfrmSharedINIConfig() override;

    // Components.
    TKvConfigInfo* KvConfigInfo = nullptr;
    TKvSQLDatabase* dbCFG = nullptr; // program id "CFG"
    DataSet* qrySharedINI = nullptr; // a plain query (takes no record locks)
    DataSource* dsSharedINI = nullptr;
    DbGrid* grdSharedINI = nullptr;
    QPushButton* btnOK = nullptr;

    // Sets the group parameter and opens the query.
    void OpenGroup(const QString& AVariableGroup);
    // Posts a row still being edited and closes the query. Raises when the post fails.
    void FinishEditing();
};

// Shows the window modally for one group with the given caption; the query is closed
// and the window freed when it closes. A row still being edited is posted first; when
// that fails the error is shown and the edit is lost.
void ShowSharedINIConfig(const QString& AVariableGroup, const QString& ACaption);
