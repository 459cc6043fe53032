/*
 * Sends every short message and every file or folder question through one replaceable handler. A
 * module pointer starts at a console handler, InstallPromptHandler swaps it, and Prompts returns
 * whichever handler is current. The Msg helpers pick a kind and a caption and forward to message;
 * only MsgConfirm passes the answer on. TRecordingPrompts answers the same calls from queues
 * filled beforehand.
 */
#include "store/Messages.h"

#include "config/LanguageHelper.h"

#include <QTextStream>

namespace {

class TConsolePrompts : public TPromptHandler
{
public:
    bool message(TMsgKind, const QString &caption, const QString &text) override
    {
        QTextStream(stderr) << caption << ": " << text << Qt::endl;
        // False makes every MsgConfirm answer No while no window handler is installed, and the
        // choosers' empty strings read as cancel.
        return false;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(const QString &, const QString &) override { return {}; }
};

TConsolePrompts g_console;
// The pointer is kept until the next install, so an installed handler has to outlive its
// installation.
TPromptHandler *g_handler = &g_console;

} // namespace

QString AppTitle()
{
    return QStringLiteral("Tavrin");
}

void InstallPromptHandler(TPromptHandler *handler)
{
    g_handler = handler ? handler : &g_console;
}
TPromptHandler &Prompts()
{
    return *g_handler;
}

void MsgDone(const QString &text)
{
    Prompts().message(TMsgKind::Done, CustomText(QStringLiteral("完成")), text);
}
void MsgError(const QString &text)
{
    Prompts().message(TMsgKind::Error, CustomText(QStringLiteral("错误")), text);
}
void MsgHint(const QString &text)
{
    Prompts().message(TMsgKind::Hint, CustomText(QStringLiteral("提示")), text);
}
bool MsgConfirm(const QString &text)
{
    return Prompts().message(TMsgKind::Confirm, CustomText(QStringLiteral("确认")), text);
}
void MsgPlain(const QString &text)
{
    Prompts().message(TMsgKind::Plain, AppTitle(), text);
}

bool TRecordingPrompts::message(TMsgKind kind, const QString &caption, const QString &text)
{
    shown.append({kind, caption, text});
    if (kind != TMsgKind::Confirm)
        return true;
    // Each Confirm takes one prepared answer: with {true, false} queued, three confirms answer
    // Yes, No, No. Other kinds return true and leave the queue alone.
    return confirmAnswers.isEmpty() ? false : confirmAnswers.dequeue();
}

QString TRecordingPrompts::openFileName(const QString &, const QString &, const QString &)
{
    // The save and folder choosers share this queue, so answers are taken in call order across all
    // three.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString TRecordingPrompts::saveFileName(const QString &a, const QString &b, const QString &c)
{
    return openFileName(a, b, c);
}

QString TRecordingPrompts::existingDirectory(const QString &a, const QString &b)
{
    return openFileName(a, b, {});
}

QStringList TRecordingPrompts::texts() const
{
    QStringList result;
    for (const Shown &s : shown)
        result.append(s.text);
    return result;
}
