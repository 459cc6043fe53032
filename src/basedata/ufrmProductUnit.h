#pragma once

#include "basedata/ufrmBaseForm.h"

// "产品单位": the product units offered for products and note lines.
class TfrmProductUnit : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmProductUnit(QWidget *parent = nullptr);
};
