#pragma once

#include <QLabel>

class QTimer;

// The status line of an editing window ("lblMsg"): a message stays until a
// one-second countdown of five ticks runs out, then the idle text returns.
// The label is left alone by ApplyLanguage; its own fixed words (the idle text
// and the "提示: " before a message) are the custom texts of the language.
class TStatusLabel : public QLabel
{
    Q_OBJECT
public:
    // restartOnMessage: whether each message starts a full countdown (most
    // windows) or shows until the running countdown next reaches 0.
    TStatusLabel(const QString &idleText, bool restartOnMessage, QWidget *parent = nullptr);

    // Shows "提示: " + text; the caller gives the text in the current language.
    void showMessage(const QString &text);
    void showRaw(const QString &text);

    int countdown() const { return m_countdown; }

public Q_SLOTS:
    void tick(); // one second of the countdown

private:
    QString m_idleText;
    bool m_restart;
    int m_countdown = 5;
    QTimer *m_timer;
};
