#pragma once
// The boundary of one user operation on a dataset (a control's change, a window's post,
// cancel or move): what fails is said once, in an error box, and the caller carries on.
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"

// Runs an operation of a control or window on its dataset: a failure is shown as the
// error it carries; an abort is silent (the rule that refused has already said why).
// Returns whether the operation completed.
template <typename F> bool runGuarded(F&& f)
{
    try {
        f();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const EKvException& e) {
        MessageService::instance().error(e.message());
        return false;
    }
}
