#pragma once

#include "maintenance/ufrmDatabaseFile.h"

// "还原数据": puts a backup file in place of the database. Only administrators
// may; after a successful restore the program must end.
class TfrmDatabaseRestore : public TfrmDatabaseFile
{
    Q_OBJECT
public:
    explicit TfrmDatabaseRestore(QWidget *parent = nullptr);

    QPushButton *btnRestore = nullptr;

public Q_SLOTS:
    void imgSelectClick() override;
    void btnRestoreClick();
    void btnOpenClick() override;

Q_SIGNALS:
    // The database file was replaced and is closed; the program is to end at once,
    // without the closing backup.
    void restored();
};
