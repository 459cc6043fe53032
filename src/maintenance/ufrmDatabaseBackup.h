#pragma once

#include "maintenance/ufrmDatabaseFile.h"

// "备份数据": makes a backup of the database into the backup folder on demand,
// and lets the user choose that folder. The main window also runs its backup
// action on exit without showing it.
class TfrmDatabaseBackup : public TfrmDatabaseFile
{
    Q_OBJECT
public:
    explicit TfrmDatabaseBackup(QWidget *parent = nullptr);

    QPushButton *btnBackup = nullptr;

public Q_SLOTS:
    // Backs up into the backup folder; the outcome only goes to lblMsg.
    void btnBackupClick();
    void imgSelectClick() override;
    void btnOpenClick() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
};
