#pragma once

// Tests reach a window's controls by their objectName, as a user finds them by
// their place, not through the window's members.

#include <QApplication>
#include <QByteArray>
#include <QObject>
#include <QWidget>
#include <QtTest>

// The child (at any depth) of parent with that objectName and of type T. When
// there is none of that type, the test fails naming the child, and the answer
// is nullptr.
template <class T> T *Child(const QObject *parent, const char *objectName)
{
    const QString name = QString::fromLatin1(objectName);
    if (parent) {
        if (T *typed = parent->findChild<T *>(name))
            return typed;
    }
    QByteArray problem =
        QByteArray("no ").append(T::staticMetaObject.className()).append(" named ").append(objectName);
    if (!parent)
        problem.append(" (no parent given)");
    else if (const QObject *other = parent->findChild<QObject *>(name))
        problem.append(": it is a ").append(other->metaObject()->className());
    QTest::qFail(problem.constData(), __FILE__, __LINE__);
    return nullptr;
}

// The print previews on screen.
inline QList<QWidget *> VisiblePreviews()
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmPreview") && w->isVisible())
            found << w;
    return found;
}
