#pragma once
// The inmate status codes, edited in place (CodeGridFrame over tblImateStatus; grid
// "wwDBGrid1", columns titled with their names). Its bottom panel also holds the check box
// "Inmate Status Mandatory on Inmate Record?" (cbkInmateStatusMandatory): ticked when the
// site setting Booking/InmateStatusMandatory reads as on ("1"; absent: off), and every
// tick or clear is stored at once as "1" or "0".
#include "app/EditorContext.h"
#include "editors/CodeGridFrame.h"

class QCheckBox;

class TfraInmateStatus : public CodeGridFrame
{
    Q_OBJECT
public:
    TfraInmateStatus(const EditorContext& modules, QWidget* parent = nullptr);

    QCheckBox* cbkInmateStatusMandatory = nullptr;

    // Reads the setting into the check box (without storing it again).
    void readMandatory();

public slots:
    void cbkInmateStatusMandatoryClick();

private:
    const EditorContext m_modules;
};
