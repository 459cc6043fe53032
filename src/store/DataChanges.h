#pragma once

#include <QObject>
#include <QString>

// Tells whoever shows stored names that a table was written, so lists follow
// the data without a refresh click. Every write of the store passes through here.
class TDataChanges : public QObject
{
    Q_OBJECT
public:
    static TDataChanges &instance();

    // The table a writing statement of ours names ("INSERT INTO tb_X", "UPDATE
    // tb_X", "DELETE FROM tb_X"); empty for anything else.
    static QString tableWritten(const QString &sql);

    void notify(const QString &table);

Q_SIGNALS:
    void tableChanged(const QString &table);
};
