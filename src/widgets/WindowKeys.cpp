/*
 * Closes the window on Escape, Return or keypad Enter regardless of the modifiers held, and
 * reports such a key as handled.
 */
#include "widgets/WindowKeys.h"

#include <QKeyEvent>
#include <QWidget>

bool CloseOnEnterOrEscape(QWidget *window, QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        window->close();
        return true;
    default:
        return false;
    }
}
