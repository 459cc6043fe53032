/*
 * Declares the customer import window, which adds to the base only its settings, the list refresh
 * and customer-named aliases of the base's path edit and picture button.
 */
#pragma once

#include "import/ufrmImportBase.h"

// "批量导入客户信息": customers from a workbook.
class TfrmImportCustomer : public TfrmImportBase
{
    Q_OBJECT
public:
    explicit TfrmImportCustomer(QWidget *parent = nullptr);

protected:
    void refreshListWindow() override;

private Q_SLOTS:
    void imgSelectCustomerExcelClick() { selectExcelClick(); }

private:
    QLineEdit *edtCustomerExcel = nullptr;
    QToolButton *imgSelectCustomerExcel = nullptr;
};
