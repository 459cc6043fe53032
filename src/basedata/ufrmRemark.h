#pragma once

#include "basedata/ufrmBaseForm.h"

// "备注信息": the remarks offered for products and notes.
class TfrmRemark : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmRemark(QWidget *parent = nullptr);
};
