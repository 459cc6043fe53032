/*
 * Implements TPromptHandler with modal Qt message boxes and file dialogs, each owned by whatever
 * window is active. message picks the icon with iconOf. A Confirm box gets Yes and No, with No as
 * the default, and every other kind gets a single OK; these buttons carry the language's custom
 * texts. It answers true only for Yes, so any non-Confirm box returns false.
 */
#include "widgets/WidgetPrompts.h"

#include "config/LanguageHelper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon iconOf(TMsgKind kind)
{
    switch (kind) {
    case TMsgKind::Done:
    case TMsgKind::Hint:
        return QMessageBox::Information;
    case TMsgKind::Error:
        return QMessageBox::Critical;
    case TMsgKind::Confirm:
        return QMessageBox::Question;
    case TMsgKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// Null when none of the program's windows is active; the box then has no parent.
QWidget *owner()
{
    return QApplication::activeWindow();
}

} // namespace

bool TWidgetPrompts::message(TMsgKind kind, const QString &caption, const QString &text)
{
    // Each carriage return becomes a line feed, so "a\r\nb" shows as "a", a blank line, then "b".
    QMessageBox box(iconOf(kind), caption, QString(text).replace('\r', '\n'), QMessageBox::NoButton, owner());
    // A box with no window of ours behind it (at start, before any window shows)
    // must not disappear behind another copy's full-screen login.
    if (!box.parentWidget())
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (kind == TMsgKind::Confirm) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(CustomText(QStringLiteral("是")));
        box.button(QMessageBox::No)->setText(CustomText(QStringLiteral("否")));
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(CustomText(QStringLiteral("确定")));
    }
    return box.exec() == QMessageBox::Yes;
}

QString TWidgetPrompts::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    // The Qt dialog returns an empty string when the user cancels.
    return QFileDialog::getOpenFileName(owner(), caption, dir, filter);
}

QString TWidgetPrompts::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(owner(), caption, dir, filter);
}

QString TWidgetPrompts::existingDirectory(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(owner(), caption, dir);
}
