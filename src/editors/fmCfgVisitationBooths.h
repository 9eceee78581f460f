#pragma once
// The window of the visitation booths of each facility; see TfrmLinkedGrids and its description.
#include "editors/fmLinkedGrids.h"

class TfrmCfgVisitationBooths : public TfrmLinkedGrids
{
    Q_OBJECT
public:
    using TfrmLinkedGrids::TfrmLinkedGrids;
};
