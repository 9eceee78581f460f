#pragma once
// Configuration of Check-In/Check-Out Reasons: the reasons an inmate is checked in or out
// (CFGCHECKINOUTREASONS), a code list (CheckInOutReasonsDescription) whose rows are edited
// in TfrmCFGCheckInOutReasonsEdit. Codes -1 to -4 are built in and cannot be deleted; the
// grid shows their built-in names whatever their stored description.
//
// A new reason is numbered from the highest stored code (NextCheckInOutReasonCode). When
// that code cannot be read the add stops with the error shown: numbering from 0 would hand
// out a code already in use.
#include "editors/CodeTableDescription.h"
#include "editors/fmCodeTableList.h"

#include <optional>

class EditorRegistry;

class TfrmCFGCheckInOutReasons : public TfrmCodeTableList
{
    Q_OBJECT
public:
    TfrmCFGCheckInOutReasons(const CodeTableDescription& description, const EditorContext& modules,
                             QWidget* owner = nullptr);

    // The code of a new reason, from the highest stored one; null, with the error box
    // shown (the reading's error followed by " On TfrmCFGCheckInOutReasons.GetMaxNo" and
    // NotAddedText), when the highest code cannot be read.
    static std::optional<int> NewReasonCode(TdtmVARDO& module);

    static inline const QString NotAddedText =
        QStringLiteral("No reason was added: the highest reason code could not be read.");

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitWidth();
    bool m_sized = false;
};

// The code that follows the highest stored one: the highest plus one, and 1 when only
// built-in reasons (negative codes) or none are stored.
int NextCheckInOutReasonCode(std::optional<int> highest);

// "Are you sure you want to Delete Reason Code [<description>] ?"
QString CheckInOutReasonDeleteQuestion(const QString& description);

// The list's description (menu command "CheckInCheckOut1").
CodeTableDescription CheckInOutReasonsDescription();

// Registers the reason list and the optional time interval options with the main menu.
void RegisterCheckInOutWindows(EditorRegistry& registry);
