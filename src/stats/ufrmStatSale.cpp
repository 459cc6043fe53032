/*
 * Builds the sales statistics window on the shared base. It keeps the base's controls under its
 * own names, puts the result place in the result box, and stacks the conditions and the result in
 * a vertical splitter. Only the result pane takes extra height. FormCreate runs once the layout is
 * complete.
 */
#include "stats/ufrmStatSale.h"

#include <QGroupBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

TStatWindowSpec saleSpec()
{
    TStatWindowSpec spec;
    spec.kind = TStatKind::Sales;
    spec.objectName = QStringLiteral("frmStatSale");
    spec.caption = QStringLiteral("销量统计");
    spec.clientSize = QSize(990, 755);
    spec.beginName = QStringLiteral("deBegein");
    spec.endName = QStringLiteral("deEnd");
    spec.customerName = QStringLiteral("cbCustomerName");
    spec.makerName = QStringLiteral("cbCreateRealName");
    spec.styleName = QStringLiteral("cbShowStyle");
    spec.gridName = QStringLiteral("sg1");
    return spec;
}

} // namespace

TfrmStatSale::TfrmStatSale(QWidget *parent) : TfrmStatBase(saleSpec(), parent)
{
    deBegein = dateBegin;
    deEnd = dateEnd;
    cbCustomerName = customerBox;
    cbCreateRealName = makerBox;
    cbShowStyle = styleBox;
    sg1 = resultGrid;

    auto *resultLayout = new QVBoxLayout(gbResult);
    resultLayout->addWidget(resultPlace);
    spltr1 = new QSplitter(Qt::Vertical, this);
    spltr1->setObjectName(QStringLiteral("spltr1"));
    spltr1->addWidget(grpCondition);
    spltr1->addWidget(gbResult);
    spltr1->setChildrenCollapsible(false);
    // Extra height goes only to the result pane.
    spltr1->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(spltr1);

    FormCreate();
}
