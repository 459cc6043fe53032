#pragma once

#include "maintenance/ufrmDatabaseFile.h"

// "还原数据": puts a backup file in place of the database. Only administrators
// may; after a successful restore the program must end. The backups are listed
// with what each holds; choosing one puts its path into the path box, which
// also takes any other file.
class TfrmDatabaseRestore : public TfrmDatabaseFile
{
    Q_OBJECT
public:
    explicit TfrmDatabaseRestore(QWidget *parent = nullptr);

    QLabel *lblList = nullptr;
    TBackupList *lstBackups = nullptr;
    QPushButton *btnRestore = nullptr;

public Q_SLOTS:
    void imgSelectClick() override;
    void btnRestoreClick();
    void btnOpenClick() override;

    bool isRestoring() const { return m_restoring; }

Q_SIGNALS:
    // A restore that was started has ended, either way.
    void restoreFinished(bool ok);
    // The database file was replaced and is closed; the program is to end at once,
    // without the closing backup.
    void restored();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_restoring = false;
};
