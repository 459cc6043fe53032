#pragma once

#include <QDateTime>

// The program's idea of "now". Tests fix it so that date rules are checked
// without waiting for midnight.
namespace Clock {

QDateTime now();
QDate today();

void setFixed(const QDateTime &moment); // an invalid moment returns to the real clock
void advance(qint64 seconds);           // moves a fixed clock forward

} // namespace Clock
