#pragma once
// The list window of the keep-from types; see TfrmCodeTableList and the member's description.
#include "editors/fmCodeTableList.h"

class TfrmCFGKeepFromTypes : public TfrmCodeTableList
{
    Q_OBJECT
public:
    explicit TfrmCFGKeepFromTypes(QWidget* owner = nullptr)
        : TfrmCodeTableList(CodeTableDescriptionOf(CodeTableMember::KeepFromTypes), owner)
    {
    }
};
