#pragma once
// The disposition codes, edited in place (CodeGridFrame over tblCFGDispoCodes; grid
// "dbgrdDispoCodes", columns "Code" and "Description"). Delete is off while a row is
// being added or edited, as in the inmate status frame.
#include "app/EditorContext.h"
#include "editors/CodeGridFrame.h"

class TfraDispoCodes : public CodeGridFrame
{
    Q_OBJECT
public:
    TfraDispoCodes(const EditorContext& modules, QWidget* parent = nullptr);
};
