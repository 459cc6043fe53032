#pragma once

#include "basedata/ufrmBaseForm.h"

// "仓库": the storages (仓库) offered on notes.
class TfrmStorage : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmStorage(QWidget *parent = nullptr);
};
