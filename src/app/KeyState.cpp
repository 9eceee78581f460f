/*
 * Each function reads the window system's current modifier state, not the state stored with the
 * last event.
 */
#include "app/KeyState.h"

#include <QGuiApplication>

bool CtrlDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool ShiftDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool AltDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}
