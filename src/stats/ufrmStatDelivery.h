#pragma once

#include "stats/ufrmStatBase.h"

class TStatLinesModel;

// "单据统计": the notes that meet the conditions, one row each, and the lines of
// the note clicked.
class TfrmStatDelivery : public TfrmStatBase
{
    Q_OBJECT
public:
    explicit TfrmStatDelivery(QWidget *parent = nullptr);

    TStatLinesModel *linesModel() const { return m_lines; }

public Q_SLOTS:
    // Shows the lines of the note in the grid's current row.
    void sgMainClick();

protected:
    void resultChanged() override;

private Q_SLOTS:
    void cbbShowStyleChange() { ShowStyleChange(); }

private:
    QDateEdit *edtBegein = nullptr;
    QDateEdit *edtEnd = nullptr;
    QComboBox *cbbCustomerName = nullptr;
    QComboBox *cbbCreateRealName = nullptr;
    QComboBox *cbbShowStyle = nullptr;
    QGroupBox *gbMain = nullptr;
    QTableView *sgMain = nullptr;
    QSplitter *splitter = nullptr;
    QGroupBox *gb1 = nullptr;
    QTableView *sgDetail = nullptr;

    TStatLinesModel *m_lines = nullptr;
};
