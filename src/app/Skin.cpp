/*
 * Switches the whole application between two looks. On is the Fusion style with three fixed
 * palette colours and the stylesheet from the :/skin.qss resource. Off is the platform's own style
 * with its standard palette. g_active remembers the last request, which SkinActive reports.
 */
#include "app/Skin.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {
// Filled once, on the first ApplySkin call, so that turning the skin off can go back to this
// style.
QString g_platformStyle;
bool g_active = false;
} // namespace

void ApplySkin(bool on)
{
    if (g_platformStyle.isEmpty())
        g_platformStyle = QApplication::style()->name();
    g_active = on;
    if (!on) {
        // The stylesheet is cleared first, so no skin.qss rule outlasts the switch back.
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStyleFactory::create(g_platformStyle));
        QApplication::setPalette(QApplication::style()->standardPalette());
        return;
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(0xf3, 0xf5, 0xf7));
    palette.setColor(QPalette::Highlight, QColor(0x4a, 0x7f, 0xa3));
    palette.setColor(QPalette::Button, QColor(0xe3, 0xea, 0xf0));
    QApplication::setPalette(palette);
    // A missing or unreadable resource leaves the Fusion palette without a stylesheet.
    QFile sheet(QStringLiteral(":/skin.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

bool SkinActive()
{
    return g_active;
}
