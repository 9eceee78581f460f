#pragma once
// The window of the issuable property items and their sizes; see TfrmLinkedGrids and its description.
#include "editors/fmLinkedGrids.h"

class TfrmCFGIssueProp : public TfrmLinkedGrids
{
    Q_OBJECT
public:
    using TfrmLinkedGrids::TfrmLinkedGrids;
};
