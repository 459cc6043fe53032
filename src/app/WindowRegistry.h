#pragma once

#include <QString>
#include <functional>

class QWidget;

// Secondary windows are created on first use with their owner, shown modeless,
// hidden on close and kept. They are asked for by class name, so the menu can
// name windows that are not built yet: such a request does nothing.
using TWindowFactory = std::function<QWidget *(QWidget *owner)>;

void RegisterWindowFactory(const QString &className, TWindowFactory factory);

// The kept window of that class, created (not shown) when missing; nullptr when
// the class has no factory.
QWidget *WindowNamed(const QString &className, QWidget *owner);

// Creates the window when missing, shows it and brings it to the front.
QWidget *ShowWindowNamed(const QString &className, QWidget *owner);

// Whether a window of that class exists now.
QWidget *ExistingWindow(const QString &className);

// Registers every window the program has.
void RegisterProgramWindows();
