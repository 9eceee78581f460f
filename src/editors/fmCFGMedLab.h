#pragma once
// The list window of the medical labs; see TfrmCodeTableList and the member's description.
#include "editors/fmCodeTableList.h"

class TfrmCFGMedLab : public TfrmCodeTableList
{
    Q_OBJECT
public:
    using TfrmCodeTableList::TfrmCodeTableList;
};
