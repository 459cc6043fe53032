#pragma once

#include <QDateTime>
#include <QString>

// "yyyy-MM-dd HH:mm:ss" as stored, and the list's form (time left out at midnight).
QString StoredDateText(const QDateTime &moment);
QDateTime DateFromStoredText(const QString &text);
QString ListDateText(const QDateTime &moment);

// ListDateText of a stored date text, without the time-zone work of QDateTime
// when the text has the stored form (the list shows thousands of them).
QString ListDateTextOfStored(const QString &stored);
