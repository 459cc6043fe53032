#pragma once

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

// Short answers to the user and the choosers that ask for a file or folder.
// The core only says what to ask; the window layer installs the handler that
// shows real boxes, and tests install one that records and answers in advance.

QString AppTitle(); // caption of plain boxes: the program's title

enum class TMsgKind { Done, Error, Hint, Confirm, Plain };

class TPromptHandler
{
public:
    virtual ~TPromptHandler() = default;
    // Shows a message; for Confirm answers whether the user chose Yes.
    virtual bool message(TMsgKind kind, const QString &caption, const QString &text) = 0;
    // Empty text when the user cancels.
    virtual QString openFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString existingDirectory(const QString &caption, const QString &dir) = 0;
};

// Installs the handler (not owned); nullptr returns to the default, which only
// writes the message to the error output and answers No / cancels.
void InstallPromptHandler(TPromptHandler *handler);
TPromptHandler &Prompts();

void MsgDone(const QString &text);
void MsgError(const QString &text);
void MsgHint(const QString &text);
bool MsgConfirm(const QString &text);
void MsgPlain(const QString &text); // program title as caption, no icon

// A handler for tests: remembers every message and hands out prepared answers.
class TRecordingPrompts : public TPromptHandler
{
public:
    struct Shown
    {
        TMsgKind kind;
        QString caption;
        QString text;
    };

    QList<Shown> shown;
    QQueue<bool> confirmAnswers; // empty queue answers No
    QQueue<QString> fileAnswers; // empty queue cancels

    bool message(TMsgKind kind, const QString &caption, const QString &text) override;
    QString openFileName(const QString &, const QString &, const QString &) override;
    QString saveFileName(const QString &, const QString &, const QString &) override;
    QString existingDirectory(const QString &, const QString &) override;

    QStringList texts() const;
    void clear() { shown.clear(); }
};
