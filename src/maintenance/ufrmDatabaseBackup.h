#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "备份数据": makes a backup of the database into the backup folder on demand,
// and lets the user choose that folder. The main window also runs its backup
// action on exit without showing it.
class TfrmDatabaseBackup : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDatabaseBackup(QWidget *parent = nullptr);

    QLabel *lbl1 = nullptr;
    QLabel *lbl2 = nullptr;
    QLineEdit *edtPath = nullptr;
    QToolButton *imgSelect = nullptr;
    QLabel *lblMsg = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnBackup = nullptr;
    QPushButton *btnClose = nullptr;

public Q_SLOTS:
    // Backs up into the backup folder; the outcome only goes to lblMsg.
    void btnBackupClick();
    void imgSelectClick();
    void btnOpenClick();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow();
};
