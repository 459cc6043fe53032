#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;
class QWidget;

// Secondary windows are created on first use with their owner, shown modeless,
// hidden on close and kept. They are asked for by class name, so the menu can
// name windows that are not built yet: such a request does nothing.
using TWindowFactory = std::function<QWidget *(QWidget *owner)>;

void RegisterWindowFactory(const QString &className, TWindowFactory factory);

// The class names that have a factory, sorted.
QStringList RegisteredWindowClasses();

// The kept window of that class, created (not shown) when missing; nullptr when
// the class has no factory.
QWidget *WindowNamed(const QString &className, QWidget *owner);

// Creates the window when missing, shows it and brings it to the front. The
// first showing places it over its owner (PlaceWindow); later ones keep where
// the user left it.
QWidget *ShowWindowNamed(const QString &className, QWidget *owner);

// Whether a window of that class exists now.
QWidget *ExistingWindow(const QString &className);

// Registers every window the program has.
void RegisterProgramWindows();

// Forgets every factory and closes and deletes every kept window: a test starts
// from an empty registry.
void ClearWindowRegistry();

// The same by class: the name comes from the class itself, so a typo fails to
// compile instead of opening nothing.
template <typename T> QString WindowClassName()
{
    return QString::fromLatin1(T::staticMetaObject.className());
}
template <typename T> void RegisterWindow()
{
    RegisterWindowFactory(WindowClassName<T>(), [](QWidget *owner) -> QWidget * { return new T(owner); });
}
template <typename T> T *WindowOf(QWidget *owner)
{
    return qobject_cast<T *>(WindowNamed(WindowClassName<T>(), owner));
}
template <typename T> T *ShowWindowOf(QWidget *owner)
{
    return qobject_cast<T *>(ShowWindowNamed(WindowClassName<T>(), owner));
}
template <typename T> T *ExistingWindowOf()
{
    return qobject_cast<T *>(ExistingWindow(WindowClassName<T>()));
}

// Places a window that is about to be shown: centred over the anchor's window
// (over the screen when there is no anchor or it is hidden), made smaller where
// it is larger than the screen's free area, and moved inside that area.
void PlaceWindow(QWidget *window, const QWidget *anchor);

// Keys shared by every window. Enter on a focused push or tool button presses it,
// as Space does, in windows and dialogs alike; this rule is installed on the
// application object when it is constructed. Beside it, a window (or a part of
// one) may have a default button that Enter presses:

// Enter pressed in scope, in a box that has no use for the key (a line edit, a
// closed combo box, a check box, a list), presses button. Enter on another
// button presses that one; in a multi-line box it makes a line; in an open
// combo list it picks the item.
void SetEnterButton(QWidget *scope, QPushButton *button);
