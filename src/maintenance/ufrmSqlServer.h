#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "远程连接": keeps the settings of a database server in section SqlServer of
// the settings file, the password only in scrambled form. With
// "使用服务器数据库" ticked the program works on that server from its next
// connection on. Its texts are never replaced by custom texts.
class TfrmSqlServer : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSqlServer(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLineEdit *edDataSource = nullptr;
    QLabel *lbl1 = nullptr;
    QLineEdit *edtPort = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *edDatabase = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *edUserID = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *edPassword = nullptr;
    QCheckBox *chkEnabled = nullptr;
    QLabel *lblMsg = nullptr;
    QPushButton *btnTest = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCencel = nullptr;

public Q_SLOTS:
    void btnSaveClick();
    void btnTestClick();
    void btnCencelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void offerRestart();
    void FormShow();
};
