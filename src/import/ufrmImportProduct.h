#pragma once

#include "import/ufrmImportBase.h"

// "批量导入产品信息": products from a workbook.
class TfrmImportProduct : public TfrmImportBase
{
    Q_OBJECT
public:
    explicit TfrmImportProduct(QWidget *parent = nullptr);

    QLineEdit *edtProductExcel = nullptr;
    QToolButton *imgSelectProductExcel = nullptr;

public Q_SLOTS:
    void imgSelectProductExcelClick() { selectExcelClick(); }

protected:
    void refreshListWindow() override;
};
