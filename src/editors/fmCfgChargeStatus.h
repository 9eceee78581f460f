#pragma once
// The list window of the charge status codes; see TfrmCodeTableList and the member's
// description. Its own button "&Link To FBI Code" links the current status to a national
// charge code chosen in the lookup dialog "Link To FBI Charge Code" (object name
// "dlgLinkToFBI"): the status row is put into edit, FBI_ID_LINK takes the chosen code's
// CHARGE_ID and the row is posted at once. Cancelling the lookup changes nothing; linking
// again replaces the link.
//
// The national charge codes are read, never edited, here; the window opens their table
// (when it is closed) so that the grid's FBI columns show the linked code.
#include "editors/fmCodeTableList.h"

class TfrmCfgChargeStatus : public TfrmCodeTableList
{
    Q_OBJECT
public:
    TfrmCfgChargeStatus(const CodeTableDescription& description, const EditorContext& modules,
                        QWidget* owner = nullptr);

public slots:
    void btnLinkToFBIClick();
};
