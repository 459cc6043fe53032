#pragma once

#include "basedata/ufrmBaseForm.h"

// "主管": the directors (主管) offered on notes.
class TfrmDirector : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmDirector(QWidget *parent = nullptr);
};
