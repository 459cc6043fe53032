/*
 * Declares the customer window. Its F fields carry one customer between steps: sgListClick fills
 * them from the clicked row and CheckInput from the edits, then the button slots pass them to the
 * store. FID is kept by clicks only, so 修改 and 删除 act on the row clicked last.
 */
#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TCustomerListModel;
class TListDelete;
class TStatusLabel;

// "客户信息": customers with code, name, contact, telephone and address.
class TfrmCustomer : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmCustomer(QWidget *parent = nullptr);

    // Reads the customers into the list again (also after an import).
    void BindCustomer();

private Q_SLOTS:
    void btnAddClick();
    void btnUpdateClick();
    void btnDeleteClick();
    void btnCleanClick() { ClearInput(); }
    // The 刷新 button only reads the list again; the edits and the clicked row stay as they are.
    void btnRefreshStudentClick() { BindCustomer(); }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool codeTaken(qint64 id); // says so when the code is another customer's
    QGroupBox *grpCtrl = nullptr;
    QLabel *lbl4 = nullptr;
    QLineEdit *edtCode = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *edtCustomerName = nullptr;
    QLabel *lbl2 = nullptr;
    QLineEdit *edtRealName = nullptr;
    QLabel *lbl3 = nullptr;
    QLineEdit *edtPhone = nullptr;
    QLabel *lbl1 = nullptr;
    QLineEdit *edtAddress = nullptr;
    TStatusLabel *lblMsg = nullptr;
    QPushButton *btnRefreshStudent = nullptr;
    QPushButton *btnClean = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnUpdate = nullptr;
    QPushButton *btnAdd = nullptr;
    QGroupBox *gbList = nullptr;
    QTableView *sgList = nullptr;

    void sgListClick(int row);
    void CheckInput();
    void ClearInput();
    void setChangeButtonsEnabled(bool enabled);

    TCustomerListModel *m_model = nullptr;
    TListDelete *m_delete = nullptr;
    // The key in column 1 of the clicked row, as text, as the list showed it at the click.
    QString FID;
    // This field and the four below it hold the row's texts after a click, and the trimmed edits
    // after CheckInput.
    QString FCode;
    QString FCustomerName;
    QString FCustomerRealName;
    QString FCustomerPhone;
    QString FCustomerAddress;
};
