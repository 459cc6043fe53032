#pragma once

#include "basedata/ufrmBaseForm.h"

// "记账": the accounting persons (记账) offered on notes.
class TfrmAccounting : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmAccounting(QWidget *parent = nullptr);
};
