#pragma once
// The list window of the vehicles; see TfrmCodeTableList and the member's description.
#include "editors/fmCodeTableList.h"

class TfrmVehicle : public TfrmCodeTableList
{
    Q_OBJECT
public:
    using TfrmCodeTableList::TfrmCodeTableList;
};
