#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "还原数据": puts a backup file in place of the database. Only administrators
// may; after a successful restore the program must end.
class TfrmDatabaseRestore : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDatabaseRestore(QWidget *parent = nullptr);

    QLabel *lbl1 = nullptr;
    QLabel *lbl2 = nullptr;
    QLineEdit *edtPath = nullptr;
    QToolButton *imgSelect = nullptr;
    QLabel *lblMsg = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnRestore = nullptr;
    QPushButton *btnClose = nullptr;

public Q_SLOTS:
    void imgSelectClick();
    void btnRestoreClick();
    void btnOpenClick();
    void btnCloseClick();

Q_SIGNALS:
    // The database file was replaced and is closed; the program is to end at once,
    // without the closing backup.
    void restored();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
