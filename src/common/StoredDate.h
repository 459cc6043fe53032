#pragma once

#include <QDateTime>
#include <QString>

// "yyyy-MM-dd HH:mm:ss" as stored, and the list's form (time left out at midnight).
QString StoredDateText(const QDateTime &moment);
QDateTime DateFromStoredText(const QString &text);
QString ListDateText(const QDateTime &moment);
