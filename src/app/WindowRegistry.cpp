/*
 * Keeps two tables keyed by class name: the factories registered at start, and the windows built
 * from them. WindowNamed builds a window once and then keeps handing back the same one, and
 * ShowWindowNamed shows it and brings it forward.
 */
#include "app/WindowRegistry.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace {

QHash<QString, TWindowFactory> &factories()
{
    static QHash<QString, TWindowFactory> map;
    return map;
}

QHash<QString, QPointer<QWidget>> &windows()
{
    // A QPointer reads null once its window is deleted, so the next request builds a fresh window.
    static QHash<QString, QPointer<QWidget>> map;
    return map;
}

} // namespace

void RegisterWindowFactory(const QString &className, TWindowFactory factory)
{
    // Registering the same name again replaces the earlier factory.
    factories().insert(className, std::move(factory));
}

QWidget *ExistingWindow(const QString &className)
{
    return windows().value(className).data();
}

QWidget *WindowNamed(const QString &className, QWidget *owner)
{
    if (QWidget *existing = ExistingWindow(className))
        return existing;
    const auto factory = factories().value(className);
    if (!factory)
        return nullptr;
    QWidget *window = factory(owner);
    // The window is made top-level even though the factory was given an owner.
    window->setWindowFlag(Qt::Window, true);
    windows().insert(className, window);
    return window;
}

QWidget *ShowWindowNamed(const QString &className, QWidget *owner)
{
    QWidget *window = WindowNamed(className, owner);
    if (!window)
        return nullptr;
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
