#include "delivery/DeliveryListTab.h"

#include "config/IniHelper.h"
#include "config/LanguageHelper.h"
#include "delivery/DeliveryListModel.h"
#include "printing/PrintJob.h"
#include "printing/TemplateList.h"
#include "printing/ufrmPreview.h"
#include "store/Messages.h"
#include "users/CurrentUser.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/WindowRegistry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kMain = QStringLiteral("Main");
const QString kFilterKey = QStringLiteral("DeliveryListFilter");
const QString kTemplateKey = QStringLiteral("DeliveryTemplateIndex");
} // namespace

TDeliveryListTab::TDeliveryListTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeliveryList"));
    cbbListFilter = new QComboBox(this);
    cbbListFilter->setObjectName(QStringLiteral("cbbListFilter"));
    cbbListFilter->addItems(
        {QStringLiteral("全部单据"), QStringLiteral("当天单据"), QStringLiteral("当月单据")});
    TranslateItemsOf(cbbListFilter); // the filter is chosen by its place
    auto *lbl16 = new QLabel(QStringLiteral("显示范围"), this);
    lbl16->setObjectName(QStringLiteral("lbl16"));
    lbl16->setBuddy(cbbListFilter);

    cbbTemplate = new QComboBox(this);
    cbbTemplate->setObjectName(QStringLiteral("cbbTemplate"));
    cbbTemplate->addItems({QStringLiteral("三等分（固定行数）"), QStringLiteral("三等分（自适应行数）"),
                           QStringLiteral("二等分（固定行数）"), QStringLiteral("二等分（自适应行数）"),
                           QStringLiteral("A4纸张（固定行数）"), QStringLiteral("A4纸张（自适应行数）"),
                           QStringLiteral("三等分无明细")});
    cbbTemplate->setMinimumWidth(200);
    auto *lbl4 = new QLabel(QStringLiteral("打印模板"), this);
    lbl4->setObjectName(QStringLiteral("lbl4"));
    lbl4->setBuddy(cbbTemplate);
    auto *imgRefreshTemplate = new QToolButton(this);
    imgRefreshTemplate->setObjectName(QStringLiteral("imgRefreshTemplate"));
    imgRefreshTemplate->setIcon(QIcon(QStringLiteral(":/icons/refresh.svg")));
    imgRefreshTemplate->setAutoRaise(true);
    imgRefreshTemplate->setToolTip(QStringLiteral("刷新"));
    imgRefreshTemplate->setAccessibleName(QStringLiteral("刷新"));
    btnPreview = new QPushButton(QStringLiteral("预览"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPrint = new QPushButton(QStringLiteral("打印"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    SetEnterButton(this, btnPrint);
    connect(imgRefreshTemplate, &QToolButton::clicked, this, &TDeliveryListTab::ListTemplatesIntoBox);
    connect(btnPreview, &QPushButton::clicked, this, [this] { PrintDelivery(true); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { PrintDelivery(false); });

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
    // The first widths, set once: a refill keeps the widths the user gave the columns.
    const QList<int> &widths = TDeliveryListModel::columnWidths();
    for (int i = 0; i < widths.size(); ++i)
        sgList->setColumnWidth(i, widths[i]);

    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    const QList<std::tuple<QString, QString, void (TDeliveryListTab::*)()>> items = {
        {QStringLiteral("mniEditDelivery"), QStringLiteral("修改选中收据(&E)"),
         &TDeliveryListTab::sgListDblClick},
        {QStringLiteral("mniDeleteDelivery"), QStringLiteral("删除选中收据(&D)"),
         &TDeliveryListTab::mniDeleteDeliveryClick},
        {QStringLiteral("mniDeleteAllDelivery"), QStringLiteral("删除所有收据(&C)"),
         &TDeliveryListTab::mniDeleteAllDeliveryClick}};
    for (const auto &[name, caption, slot] : items) {
        QAction *action = pmList->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
    }
    pmList->addSeparator();
    QAction *printItem = pmList->addAction(QStringLiteral("打印选中收据(&P)"));
    printItem->setObjectName(QStringLiteral("mniPrintDelivery"));
    connect(printItem, &QAction::triggered, this, [this] { PrintDelivery(false); });
    QAction *previewItem = pmList->addAction(QStringLiteral("预览选中收据(&V)"));
    previewItem->setObjectName(QStringLiteral("mniPreviewDelivery"));
    connect(previewItem, &QAction::triggered, this, [this] { PrintDelivery(true); });
    connect(sgList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmList->popup(sgList->viewport()->mapToGlobal(pos)); });
    connect(sgList, &QTableView::doubleClicked, this, &TDeliveryListTab::sgListDblClick);

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(lbl16);
    filterRow->addWidget(cbbListFilter);
    filterRow->addSpacing(24);
    filterRow->addWidget(lbl4);
    filterRow->addWidget(cbbTemplate);
    filterRow->addWidget(imgRefreshTemplate);
    filterRow->addStretch(1);
    filterRow->addWidget(btnPreview);
    filterRow->addWidget(btnPrint);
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
    ListTemplatesIntoBox();
    {
        // The stored position; beyond the list there is no selection.
        const QSignalBlocker blocker(cbbTemplate);
        const int index = IniReadInteger(kMain, kTemplateKey, 0);
        cbbTemplate->setCurrentIndex(index >= 0 && index < cbbTemplate->count() ? index : -1);
    }
    BindDeliveryList();
    connect(cbbListFilter, &QComboBox::currentIndexChanged, this, &TDeliveryListTab::cbbListFilterChange,
            Qt::UniqueConnection);
    connect(cbbTemplate, &QComboBox::activated, this, &TDeliveryListTab::cbbTemplateChange,
            Qt::UniqueConnection);
}

void TDeliveryListTab::ListTemplatesIntoBox()
{
    // Filling the box is no choice of the user: the stored position stays.
    const QSignalBlocker blocker(cbbTemplate);
    cbbTemplate->clear();
    cbbTemplate->addItems(ListTemplates());
    cbbTemplate->setCurrentIndex(cbbTemplate->count() > 0 ? 0 : -1);
}

void TDeliveryListTab::cbbTemplateChange()
{
    IniWriteInteger(kMain, kTemplateKey, cbbTemplate->currentIndex());
}

void TDeliveryListTab::PrintDelivery(bool preview)
{
    const QString no = currentDeliveryNO();
    if (no.isEmpty()) {
        MsgHint(QStringLiteral("请先在列表中选择要打印的送货单。"));
        return;
    }
    printNote(no, preview);
}

TfrmPreview *TDeliveryListTab::printNote(const QString &deliveryNO, bool preview)
{
    TDeliveryPrint print;
    QString message;
    if (!PrepareDeliveryPrint(deliveryNO, cbbTemplate->currentText(), print, &message)) {
        MsgHint(message);
        return nullptr;
    }
    if (!preview) {
        PrintDeliveryOnPrinter(print, window());
        return nullptr;
    }
    auto *window = new TfrmPreview(print, this->window());
    PlaceWindow(window, this->window());
    window->show();
    return window;
}

void TDeliveryListTab::BindDeliveryList()
{
    if (!model->refresh(static_cast<TDeliveryFilter>(cbbListFilter->currentIndex())))
        return; // the list and its caption keep what they showed
    if (model->rowCount() > 0)
        sgList->selectRow(0);
    // The custom text holds %1 where the count goes; one without it is not used.
    const QString defaultCaption = QStringLiteral("【送货单记录：%1】");
    QString caption = CustomText(defaultCaption);
    if (!caption.contains(QLatin1String("%1")))
        caption = defaultCaption;
    Q_EMIT captionChanged(caption.arg(model->totalCount()));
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
    if (!MsgConfirm(
            QStringLiteral("将删除全部送货单，删除后不能恢复！\r\r选【是】继续删除，选【否】取消操作")))
        return;
    // Exactly the notes the list shows: the filter's notes, at this moment.
    DeleteDeliveries(ListedDeliveryNOs(model->filter()));
    BindDeliveryList();
}
