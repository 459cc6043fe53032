/*
 * Declares the product import window, which adds to the base only its settings, the list refresh
 * and product-named aliases of the base's path edit and picture button.
 */
#pragma once

#include "import/ufrmImportBase.h"

// "批量导入产品信息": products from a workbook.
class TfrmImportProduct : public TfrmImportBase
{
    Q_OBJECT
public:
    explicit TfrmImportProduct(QWidget *parent = nullptr);

protected:
    void refreshListWindow() override;

private Q_SLOTS:
    void imgSelectProductExcelClick() { selectExcelClick(); }

private:
    QLineEdit *edtProductExcel = nullptr;
    QToolButton *imgSelectProductExcel = nullptr;
};
