/*
 * Registers the classification interview editor. Its factory needs the shared user-defined forms
 * module to exist, throws while that module is missing, and otherwise builds the interview window
 * over it with the given owner.
 */
#include "userforms/UserFormWindows.h"

#include "app/EditorRegistry.h"
#include "platform/KvExceptions.h"
#include "userforms/dmUserDefForms.h"
#include "userforms/fmCfgClassInterview.h"

void RegisterUserFormWindows(EditorRegistry& registry)
{
    registry.registerEditor(
        EditorCommand::ClassificationInterview, [](const EditorContext& modules, QWidget* owner) -> QWidget* {
            if (!dtmUserDefForms)
                throw EKvException(QStringLiteral("The user-defined forms module has not been created."));
            return new TfrmCfgClassInterview(modules, *dtmUserDefForms, owner);
        });
}
