#pragma once

#include "basedata/ufrmBaseForm.h"

class QComboBox;
class QToolButton;

// "产品信息": products with code, name, unit, price and remark.
class TfrmProduct : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmProduct(QWidget *parent = nullptr);

    // Reads the products into the list again (also after an import).
    void BindProduct();

protected Q_SLOTS:
    void btnAddClick() override;
    void btnUpdateClick() override;
    void btnDeleteClick() override;
    void imgRefreshProUnitClick();
    void imgRefreshRemarkClick();

protected:
    void FormShow() override;
    void sgListClick(int row) override;
    bool CheckInput() override;
    void ClearInput() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether a key typed into the price is let through.
    bool edtPriceKeyPress(const QKeyEvent &event) const;

    QLabel *lblPrice = nullptr;
    QLineEdit *edtPrice = nullptr;
    QLabel *lblCode = nullptr;
    QLineEdit *edtCode = nullptr;
    QLabel *lblUnit = nullptr;
    QComboBox *cbUnit = nullptr;
    QToolButton *imgRefreshProUnit = nullptr;
    QLabel *lbl1 = nullptr;
    QComboBox *cbRemark = nullptr;
    QToolButton *imgRefreshRemark = nullptr;

    QString FCode;
    QString FUnit;
    QString FPrice;
    QString FRemark;
};
