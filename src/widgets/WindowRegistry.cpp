#include "widgets/WindowRegistry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

namespace {

const char *const kPlacedProperty = "tavrinPlaced";

QHash<QString, TWindowFactory> &factories()
{
    static QHash<QString, TWindowFactory> map;
    return map;
}

QHash<QString, QPointer<QWidget>> &windows()
{
    static QHash<QString, QPointer<QWidget>> map;
    return map;
}

// What the window system adds around a window: its own frame once it has one,
// else the anchor's, else the title bar and borders the style gives a window.
// (A window is not made to exist early to ask: on X11 the frame is known only
// once the window is on the screen, and an existing window would be placed by
// its inside instead of its frame.)
QMargins frameMargins(const QWidget *window, const QWidget *anchor)
{
    for (const QWidget *w : {window, anchor}) {
        if (w && w->windowHandle() && !w->windowHandle()->frameMargins().isNull())
            return w->windowHandle()->frameMargins();
    }
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return {border, title + border, border, border};
}

bool isEnterKey(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Enter on a focused button presses it. Push buttons do so by themselves only in
// dialogs; the program's windows are plain widgets as well.
class TButtonEnterFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        // Key events reach a button only when it has the focus; buttons hold no
        // children that could pass a key on to them.
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !(qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button)))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isEnterKey(key))
            return false;
        if (!key->isAutoRepeat()) // holding Enter down presses once
            button->click();
        return true;
    }
};

void installButtonEnterFilter()
{
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(new TButtonEnterFilter(app));
}

// Enter that reaches the scope, because the focused box has no use for it,
// presses the scope's default button.
class TDefaultButtonFilter : public QObject
{
public:
    TDefaultButtonFilter(QWidget *scope, QPushButton *button) : QObject(scope), m_button(button) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent() || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isEnterKey(key) || !m_button || !m_button->isVisible() || !m_button->isEnabled())
            return false;
        if (!key->isAutoRepeat())
            m_button->click();
        return true;
    }

private:
    QPointer<QPushButton> m_button;
};

} // namespace

// Every application object that has these windows gets the rule as it is
// constructed: the program's and the tests' alike.
Q_COREAPP_STARTUP_FUNCTION(installButtonEnterFilter)

void RegisterWindowFactory(const QString &className, TWindowFactory factory)
{
    factories().insert(className, std::move(factory));
}

void ClearWindowRegistry()
{
    for (const QPointer<QWidget> &window : std::as_const(windows()))
        delete window.data();
    windows().clear();
    factories().clear();
}

QStringList RegisteredWindowClasses()
{
    QStringList names = factories().keys();
    names.sort();
    return names;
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
    window->setWindowFlag(Qt::Window, true);
    windows().insert(className, window);
    return window;
}

QWidget *ShowWindowNamed(const QString &className, QWidget *owner)
{
    QWidget *window = WindowNamed(className, owner);
    if (!window)
        return nullptr;
    const bool first = !window->property(kPlacedProperty).toBool();
    if (first) {
        PlaceWindow(window, owner);
        window->setProperty(kPlacedProperty, true);
    }
    const QSize placed = window->size();
    window->show();
    // A window whose layout grows while it is first shown is centred once more.
    if (first && window->size() != placed)
        PlaceWindow(window, owner);
    window->raise();
    window->activateWindow();
    return window;
}

void PlaceWindow(QWidget *window, const QWidget *anchor)
{
    const QWidget *over = anchor && anchor->isVisible() ? anchor->window() : nullptr;
    QScreen *screen = over ? over->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();

    const QMargins frame = frameMargins(window, over);
    window->ensurePolished();
    if (QLayout *layout = window->layout())
        layout->activate(); // so that the window takes its layout's minimum size
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    window->resize(window->size().boundedTo(area.size().shrunkBy(frame)));

    const QSize outer = window->size().grownBy(frame);
    const QPoint centre = over ? over->frameGeometry().center() : area.center();
    QPoint topLeft = centre - QPoint(outer.width() / 2, outer.height() / 2);
    // Inside the free area; a window larger than the area keeps its top left corner in it.
    topLeft.setX(qMax(area.left(), qMin(topLeft.x(), area.right() + 1 - outer.width())));
    topLeft.setY(qMax(area.top(), qMin(topLeft.y(), area.bottom() + 1 - outer.height())));
    window->move(topLeft);
}

void SetEnterButton(QWidget *scope, QPushButton *button)
{
    button->setDefault(true);
    scope->installEventFilter(new TDefaultButtonFilter(scope, button));
}
