#pragma once
// The list window of the ICE country codes with the consulates to notify; see TfrmCodeTableList and the
// member's description.
#include "editors/fmCodeTableList.h"

class TfrmINSCountryCodes : public TfrmCodeTableList
{
    Q_OBJECT
public:
    using TfrmCodeTableList::TfrmCodeTableList;
};
