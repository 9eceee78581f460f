/*
 * Gives the data core the desktop's message boxes and sign-in dialogs. The boxes object is static,
 * so the presenter pointer stays valid.
 */
#include "desktop/DesktopServices.h"

#include "desktop/fmChangePasswordDlg.h"
#include "desktop/fmLoginDialog.h"
#include "platform/MessageService.h"
#include "session/dmAccess.h"
#include "widgets/MessageBoxes.h"

void InstallDesktopServices()
{
    static MessageBoxes boxes;
    MessageService::instance().setPresenter(&boxes);
    TdtmAccess::SetSignInWindows({&ShowLoginDialog, &ShowChangePasswordDialog});
}
