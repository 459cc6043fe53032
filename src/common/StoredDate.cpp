/*
 * Converts between QDateTime and the fixed text form dates are stored in, and builds the shorter
 * list form that drops a midnight time.
 */
#include "common/StoredDate.h"

#include <QRegularExpression>

QString StoredDateText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime DateFromStoredText(const QString &text)
{
    QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        moment = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return moment;
}

QString ListDateText(const QDateTime &moment)
{
    if (moment.time() == QTime(0, 0))
        return moment.toString(QStringLiteral("yyyy-MM-dd"));
    return StoredDateText(moment);
}

QString ListDateTextOfStored(const QString &stored)
{
    static const QRegularExpression storedForm(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    // A text already in stored form is only cut to its date when the time is midnight; other texts
    // take the parsing path.
    if (stored.size() != 19 || !storedForm.match(stored).hasMatch())
        return ListDateText(DateFromStoredText(stored));
    return stored.endsWith(QStringLiteral(" 00:00:00")) ? stored.left(10) : stored;
}
