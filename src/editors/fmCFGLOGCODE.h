#pragma once
// The list window of the jail log codes; see TfrmCodeTableList and the member's description.
#include "editors/fmCodeTableList.h"

class TfrmCFGLOGCODE : public TfrmCodeTableList
{
    Q_OBJECT
public:
    using TfrmCodeTableList::TfrmCodeTableList;
};
