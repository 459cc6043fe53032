/*
 * One shared signal source for table writes: tableWritten finds the table that an INSERT, UPDATE
 * or DELETE names, and notify emits it unless the name is empty.
 */
#include "store/DataChanges.h"

#include <QRegularExpression>

TDataChanges &TDataChanges::instance()
{
    static TDataChanges changes;
    return changes;
}

QString TDataChanges::tableWritten(const QString &sql)
{
    // Also accepts "INSERT OR REPLACE INTO" and skips an opening bracket before the name.
    static const QRegularExpression writing(
        QStringLiteral("^\\s*(?:INSERT\\s+(?:OR\\s+\\w+\\s+)?INTO|UPDATE|DELETE\\s+FROM)\\s+\\[?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = writing.match(sql);
    return match.hasMatch() ? match.captured(1) : QString();
}

void TDataChanges::notify(const QString &table)
{
    if (!table.isEmpty())
        Q_EMIT tableChanged(table);
}
