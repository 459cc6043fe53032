#pragma once

#include "store/Messages.h"

// Real message boxes and file choosers, owned by the active window.
class TWidgetPrompts : public TPromptHandler
{
public:
    bool message(TMsgKind kind, const QString &caption, const QString &text) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString existingDirectory(const QString &caption, const QString &dir) override;
};
