#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TStatusLabel;
class TUserListModel;

// "用户管理": the accounts, what the logged-in user may change of each.
// Two modes: a new account (after showing, "重置" and every successful change)
// and a selected account (after a click on the list).
class TfrmUser : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmUser(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private Q_SLOTS:
    void btnAddClick();
    void btnUpdateClick();
    void btnDeleteClick();
    void btnCleanClick() { ResetInput(); }

private:
    QGroupBox *gbCtrl = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *edtUserName = nullptr;
    QLabel *lbl1 = nullptr;
    QLineEdit *edtRealName = nullptr;
    QLabel *lbl2 = nullptr;
    QLineEdit *edtPWD = nullptr;
    QLabel *lbl3 = nullptr;
    QLineEdit *edtConfPWD = nullptr;
    QCheckBox *chkEmptyPWD = nullptr; // sets an empty password on update
    QLabel *lbl5 = nullptr;
    QComboBox *cbStatus = nullptr;
    QLabel *lbl4 = nullptr;
    QComboBox *cbPower = nullptr;
    TStatusLabel *lblMsg = nullptr;
    QPushButton *btnClean = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnUpdate = nullptr;
    QPushButton *btnAdd = nullptr;
    QLabel *lbl6 = nullptr;
    QGroupBox *gbList = nullptr;
    QTableView *sgList = nullptr;

    void FormShow();
    void BindUser();
    void sgListClick(int row);
    bool CheckInput();
    void ResetInput();
    void chkEmptyPWDClick();
    // Shows "提示: " + text in the status line, both in the interface language.
    void say(const QString &text);

    TUserListModel *m_model = nullptr;
    // The inputs after CheckInput, or the texts of the clicked row.
    QString FID;
    QString FUserName;
    QString FRealName;
    QString FPWD;
    QString FUserPower;
    QString FStatus;
};
