#pragma once

#include "maintenance/ufrmDatabaseFile.h"

#include <QDialog>

class QLabel;
class QPushButton;

// "从备份还原": the way out when the database cannot be opened, offered by the
// login window. Lists the backup folder's files, newest first, with what each
// holds, or takes another file; the same checked restore as "还原数据", after the same question. The
// file that could not be opened is kept aside in the data folder, never
// overwritten. Accepted when the database was restored.
class TfrmRestoreFromBackup : public QDialog
{
    Q_OBJECT
public:
    // problem: why the database cannot be opened, shown at the top.
    explicit TfrmRestoreFromBackup(const QString &problem, QWidget *parent = nullptr);

    QLabel *lblProblem = nullptr;
    QLabel *lblFolder = nullptr;
    TBackupList *lstBackups = nullptr;
    QPushButton *btnOther = nullptr;
    QPushButton *btnRestore = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *lblMsg = nullptr;

    // The file the restore would take: the chosen row's.
    QString chosenFile() const;
    bool isRestoring() const { return m_restoring; }

Q_SIGNALS:
    void restoreFinished(bool ok);

public Q_SLOTS:
    void ListBackups();
    void btnOtherClick();
    void btnRestoreClick();

private:
    bool m_restoring = false;
};
