/*
 * Builds the notes statistics window on the shared base: it keeps the base's controls under its
 * own names, wraps the result place in a notes box, and puts a detail grid under it in a vertical
 * splitter. Choosing a row of the notes grid, by click or by keys, loads that note's lines into
 * m_lines through sgMainClick. A new result or a failed read clears the lines through
 * resultChanged. The layout must be complete before FormCreate runs.
 */
#include "stats/ufrmStatDelivery.h"

#include "store/ADOHelper.h"
#include "store/Messages.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

TStatWindowSpec deliverySpec()
{
    TStatWindowSpec spec;
    spec.kind = TStatKind::Notes;
    spec.objectName = QStringLiteral("frmStatDelivery");
    spec.caption = QStringLiteral("单据统计");
    spec.clientSize = QSize(982, 755);
    spec.beginName = QStringLiteral("edtBegein");
    spec.endName = QStringLiteral("edtEnd");
    spec.customerName = QStringLiteral("cbbCustomerName");
    spec.makerName = QStringLiteral("cbbCreateRealName");
    spec.styleName = QStringLiteral("cbbShowStyle");
    spec.gridName = QStringLiteral("sgMain");
    return spec;
}

} // namespace

TfrmStatDelivery::TfrmStatDelivery(QWidget *parent) : TfrmStatBase(deliverySpec(), parent)
{
    // The base constructor has already made these controls, so these aliases point at live
    // widgets.
    edtBegein = dateBegin;
    edtEnd = dateEnd;
    cbbCustomerName = customerBox;
    cbbCreateRealName = makerBox;
    cbbShowStyle = styleBox;
    sgMain = resultGrid;

    gbMain = new QGroupBox(QStringLiteral("送货单信息"), gbResult);
    gbMain->setObjectName(QStringLiteral("gbMain"));
    auto *mainLayout = new QVBoxLayout(gbMain);
    mainLayout->addWidget(resultPlace);

    gb1 = new QGroupBox(QStringLiteral("送货单明细"), gbResult);
    gb1->setObjectName(QStringLiteral("gb1"));
    m_lines = new TStatLinesModel(this);
    sgDetail = new QTableView(gb1);
    sgDetail->setObjectName(QStringLiteral("sgDetail"));
    sgDetail->setModel(m_lines);
    sgDetail->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgDetail->setSelectionMode(QAbstractItemView::SingleSelection);
    sgDetail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgDetail->setWordWrap(false);
    sgDetail->verticalHeader()->setVisible(false);
    sgDetail->verticalHeader()->setDefaultSectionSize(30);
    sgDetail->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sgDetail->horizontalHeader()->setHighlightSections(false);
    // Widths are set only for as many columns as widths() lists; any further column keeps the
    // default width.
    const QList<int> widths = TStatLinesModel::widths();
    for (int c = 0; c < widths.size(); ++c)
        sgDetail->setColumnWidth(c, widths[c]);
    auto *detailLayout = new QVBoxLayout(gb1);
    detailLayout->addWidget(sgDetail);

    splitter = new QSplitter(Qt::Vertical, gbResult);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(gbMain);
    splitter->addWidget(gb1);
    splitter->setChildrenCollapsible(false);
    // Only the notes pane takes extra height, so resizing the window leaves the detail pane at its
    // set height.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // The 755 client height minus 116, 178 and 60 gives 401 for the notes pane, and 178 goes to
    // the detail pane.
    splitter->setSizes({755 - 116 - 178 - 60, 178});
    auto *resultLayout = new QVBoxLayout(gbResult);
    resultLayout->addWidget(splitter);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grpCondition);
    layout->addWidget(gbResult, 1);

    connect(sgMain, &QTableView::clicked, this, [this] { sgMainClick(); });
    // Moving through the grid with the keys shows the lines as a click does
    // (a click's own press moves the row too: it reads them once, on release).
    connect(sgMain->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Acting only when the grid has focus and no mouse button is down keeps row
                // changes made by code, and the press of a click, from loading the lines a second
                // time.
                if (current.isValid() && sgMain->hasFocus() &&
                    QGuiApplication::mouseButtons() == Qt::NoButton)
                    sgMainClick();
            });

    // Runs last, once every control is placed.
    FormCreate();
}

void TfrmStatDelivery::sgMainClick()
{
    const QString deliveryNO = resultModel()->deliveryNOAt(sgMain->currentIndex().row());
    // An empty number clears the detail grid instead of querying with it.
    if (deliveryNO.isEmpty()) {
        m_lines->clear(); // no statistics yet, or the total row
        return;
    }
    // A refused statement has been reported by the store; a database out of
    // reach says nothing there, and old or no lines would pass for the note's.
    if (!m_lines->load(deliveryNO) && !CanConnect()) {
        m_lines->clear();
        MsgError(StatUnreachableText());
    }
}

void TfrmStatDelivery::resultChanged()
{
    // The rows of the note the lines came from may be gone, so the lines are dropped.
    m_lines->clear();
}
