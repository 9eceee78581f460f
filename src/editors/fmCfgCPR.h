#pragma once
// The list window of the CPR point ranges (class and code of a classification and the
// range of points that maps to it); see TfrmCodeTableList and the member's description.
// No main menu item opens it: mmiCPRConfigurationClick of the main window would, and no
// item is bound to that handler.
#include "editors/fmCodeTableList.h"

class TfrmCfgCPR : public TfrmCodeTableList
{
    Q_OBJECT
public:
    using TfrmCodeTableList::TfrmCodeTableList;
};
