#pragma once
// What the desktop program gives the data core at start-up, before any module is created:
// the message boxes to the message service (widgets/MessageBoxes.h) and the login and
// password dialogs to the access module (TdtmAccess::SetSignInWindows). Without them the
// core behaves as in a console program: boxes go to standard error and get the answer a
// person closing them would give, and a sign-in is cancelled.
void InstallDesktopServices();
