#pragma once
// Whether a modifier key is held down now (the keyboard state of the window system), for
// windows that act differently on a Ctrl-, Shift- or Alt-click.
bool CtrlDown();
bool ShiftDown();
bool AltDown();
