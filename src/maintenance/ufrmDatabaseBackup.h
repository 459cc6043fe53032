#pragma once

#include "maintenance/DatabaseBackup.h"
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

    // Starts a backup into the backup folder in a thread of its own and answers
    // at once; the outcome goes to lblMsg (with the reason when it failed) and
    // backupFinished(). The job belongs to the window and goes once finished.
    // Without a kind it is the closing backup, as the main window runs it; the
    // button makes one by hand.
    TBackupJob *startBackup(TBackupKind kind = TBackupKind::OnExit);
    bool isBackingUp() const { return m_running > 0; }

Q_SIGNALS:
    void backupFinished(bool ok, const QString &why);

public Q_SLOTS:
    // The backup action: a backup by hand.
    void btnBackupClick();
    void imgSelectClick() override;
    void btnOpenClick() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void backupDone(TBackupJob *job);

    int m_running = 0;
};
