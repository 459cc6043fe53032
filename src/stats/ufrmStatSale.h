#pragma once

#include "stats/ufrmStatBase.h"

// "销量统计": the products delivered on the notes that meet the conditions,
// totalled per product and unit.
class TfrmStatSale : public TfrmStatBase
{
    Q_OBJECT
public:
    explicit TfrmStatSale(QWidget *parent = nullptr);

private Q_SLOTS:
    void cbShowStyleChange() { ShowStyleChange(); }

private:
    QDateEdit *deBegein = nullptr;
    QDateEdit *deEnd = nullptr;
    QComboBox *cbCustomerName = nullptr;
    QComboBox *cbCreateRealName = nullptr;
    QComboBox *cbShowStyle = nullptr;
    QSplitter *spltr1 = nullptr;
    QTableView *sg1 = nullptr;
};
