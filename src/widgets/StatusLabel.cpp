/*
 * A status QLabel whose timer, started in the constructor, ticks once a second. Each tick lowers
 * m_countdown, and at 0 the idle text returns and the count goes back to 5.
 */
#include "widgets/StatusLabel.h"

#include "config/LanguageHelper.h"

#include <QTimer>

TStatusLabel::TStatusLabel(const QString &idleText, bool restartOnMessage, QWidget *parent)
    : QLabel(CustomText(QStringLiteral("提示")), parent), m_idleText(CustomText(idleText)),
      m_restart(restartOnMessage), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("lblMsg"));
    setProperty("noTranslate", true);
    m_timer->setObjectName(QStringLiteral("tmrAutoHideMsg"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TStatusLabel::tick);
    m_timer->start();
}

void TStatusLabel::showMessage(const QString &text)
{
    showRaw(CustomText(QStringLiteral("提示: ")) + text);
}

void TStatusLabel::showRaw(const QString &text)
{
    if (m_restart)
        m_countdown = 5;
    setText(text);
}

void TStatusLabel::tick()
{
    // Example without restart: a message shown at count 2 stays until the second tick after it.
    if (--m_countdown > 0)
        return;
    setText(m_idleText);
    m_countdown = 5;
}
