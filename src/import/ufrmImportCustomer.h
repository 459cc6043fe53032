#pragma once

#include "import/ufrmImportBase.h"

// "批量导入客户信息": customers from a workbook.
class TfrmImportCustomer : public TfrmImportBase
{
    Q_OBJECT
public:
    explicit TfrmImportCustomer(QWidget *parent = nullptr);

    QLineEdit *edtCustomerExcel = nullptr;
    QToolButton *imgSelectCustomerExcel = nullptr;

public Q_SLOTS:
    void imgSelectCustomerExcelClick() { selectExcelClick(); }

protected:
    void refreshListWindow() override;
};
