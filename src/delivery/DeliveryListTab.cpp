#include "delivery/DeliveryListTab.h"

#include "config/IniHelper.h"
#include "delivery/DeliveryListModel.h"
#include "store/Messages.h"
#include "users/CurrentUser.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kMain = QStringLiteral("Main");
const QString kFilterKey = QStringLiteral("DeliveryListFilter");
} // namespace

TDeliveryListTab::TDeliveryListTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeliveryList"));
    cbbListFilter = new QComboBox(this);
    cbbListFilter->setObjectName(QStringLiteral("cbbListFilter"));
    cbbListFilter->addItems({QStringLiteral("全部单据"), QStringLiteral("当天单据"), QStringLiteral("当月单据")});
    auto *lbl16 = new QLabel(QStringLiteral("显示范围"), this);
    lbl16->setObjectName(QStringLiteral("lbl16"));
    lbl16->setBuddy(cbbListFilter);

    model = new TDeliveryListModel(this);
    sgList = new QTableView(this);
    sgList->setObjectName(QStringLiteral("sgList"));
    sgList->setModel(model);
    sgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgList->setToolTip(QStringLiteral("双击修改送货单"));
    sgList->verticalHeader()->setVisible(false);
    sgList->verticalHeader()->setDefaultSectionSize(30);
    sgList->setContextMenuPolicy(Qt::CustomContextMenu);

    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    const QList<std::tuple<QString, QString, void (TDeliveryListTab::*)()>> items = {
        {QStringLiteral("mniEditDelivery"), QStringLiteral("修改选中收据(&E)"), &TDeliveryListTab::sgListDblClick},
        {QStringLiteral("mniDeleteDelivery"), QStringLiteral("删除选中收据(&D)"), &TDeliveryListTab::mniDeleteDeliveryClick},
        {QStringLiteral("mniDeleteAllDelivery"), QStringLiteral("删除所有收据(&C)"),
         &TDeliveryListTab::mniDeleteAllDeliveryClick}};
    for (const auto &[name, caption, slot] : items) {
        QAction *action = pmList->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
    }
    connect(sgList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmList->popup(sgList->viewport()->mapToGlobal(pos)); });
    connect(sgList, &QTableView::doubleClicked, this, &TDeliveryListTab::sgListDblClick);

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(lbl16);
    filterRow->addWidget(cbbListFilter);
    filterRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(sgList, 1);
}

void TDeliveryListTab::FormShow()
{
    int filter = IniReadInteger(kMain, kFilterKey, 0);
    if (filter < 0 || filter > 2)
        filter = 0;
    {
        const QSignalBlocker blocker(cbbListFilter);
        cbbListFilter->setCurrentIndex(filter);
    }
    BindDeliveryList();
    connect(cbbListFilter, &QComboBox::currentIndexChanged, this, &TDeliveryListTab::cbbListFilterChange,
            Qt::UniqueConnection);
}

void TDeliveryListTab::BindDeliveryList()
{
    if (!model->refresh(static_cast<TDeliveryFilter>(cbbListFilter->currentIndex())))
        return; // the list and its caption keep what they showed
    const QList<int> &widths = TDeliveryListModel::columnWidths();
    for (int i = 0; i < widths.size(); ++i)
        sgList->setColumnWidth(i, widths[i]);
    if (model->rowCount() > 0)
        sgList->selectRow(0);
    Q_EMIT captionChanged(QStringLiteral("【送货单记录：%1】").arg(model->totalCount()));
}

void TDeliveryListTab::cbbListFilterChange()
{
    BindDeliveryList();
    IniWriteInteger(kMain, kFilterKey, cbbListFilter->currentIndex());
}

QString TDeliveryListTab::currentDeliveryNO() const
{
    const QModelIndex current = sgList->currentIndex();
    return current.isValid() ? model->deliveryNOAt(current.row()) : QString();
}

bool TDeliveryListTab::selectDeliveryNO(const QString &deliveryNO)
{
    const int row = model->rowOfDeliveryNO(deliveryNO);
    if (row < 0)
        return false;
    sgList->selectRow(row);
    sgList->scrollTo(model->index(row, 0));
    return true;
}

void TDeliveryListTab::sgListDblClick()
{
    if (!CurrentUserIsAdministrator()) {
        MsgHint(QStringLiteral("只有管理员才能修改送货单！"));
        return;
    }
    const QString no = currentDeliveryNO();
    if (!no.isEmpty())
        Q_EMIT openRequested(no);
}

void TDeliveryListTab::mniDeleteDeliveryClick()
{
    if (!CurrentUserIsAdministrator()) {
        MsgHint(QStringLiteral("只有管理员才能删除送货单！"));
        return;
    }
    const QString no = currentDeliveryNO();
    if (no.isEmpty())
        return;
    DeleteDelivery(no);
    BindDeliveryList();
}

void TDeliveryListTab::mniDeleteAllDeliveryClick()
{
    if (!CurrentUserIsAdministrator()) {
        MsgHint(QStringLiteral("只有管理员才能删除送货单！"));
        return;
    }
    if (!MsgConfirm(QStringLiteral("将删除全部送货单，删除后不能恢复！\r\r选【是】继续删除，选【否】取消操作")))
        return;
    // Exactly the notes the list shows: the filter's notes, at this moment.
    DeleteDeliveries(ListedDeliveryNOs(model->filter()));
    BindDeliveryList();
}
