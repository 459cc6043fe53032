/*
 * Builds the tab that lists delivery notes: a row with the range filter, the print template and
 * the preview, print and PDF buttons, a search row with text and an optional date range, and a
 * table backed by TDeliveryListModel with a context menu of actions. Every change of filter,
 * search or dates ends in BindDeliveryList, which refreshes the model from currentQuery and emits
 * the caption with the count. Typing and date edits wait on a 250 ms single-shot timer, and change
 * notices from the store wait on a 100 ms one that calls refreshKeepingSelection. Each selection
 * change is copied into m_selectedNOs and m_currentNO as note numbers, so a refresh can restore it
 * even when the rows have moved. Printing, preview and PDF export all start from
 * selectedDeliveryNOs and the template box's current text.
 */
#include "delivery/DeliveryListTab.h"

#include "config/Clock.h"
#include "config/IniHelper.h"
#include "config/LanguageHelper.h"
#include "delivery/DeliveryListModel.h"
#include "delivery/ufrmDeliveryBin.h"
#include "printing/PrintJob.h"
#include "printing/TemplateList.h"
#include "printing/ufrmPreview.h"
#include "store/DataChanges.h"
#include "store/Messages.h"
#include "users/CurrentUser.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The ini section and keys under which the filter's and the template's positions in their boxes
// are stored.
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
    // Translation changes only the shown text; currentQuery casts the index to TDeliveryFilter and
    // FormShow accepts only 0 to 2, so these three items must keep this order.
    TranslateItemsOf(cbbListFilter); // the filter is chosen by its place
    auto *lbl16 = new QLabel(QStringLiteral("显示范围"), this);
    lbl16->setObjectName(QStringLiteral("lbl16"));
    lbl16->setBuddy(cbbListFilter);

    cbbTemplate = new QComboBox(this);
    cbbTemplate->setObjectName(QStringLiteral("cbbTemplate"));
    // These built-in names are only the first content: FormShow calls ListTemplatesIntoBox, which
    // clears the box and fills it from ListTemplates().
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
    btnExportPdf = new QPushButton(QStringLiteral("导出PDF"), this);
    btnExportPdf->setObjectName(QStringLiteral("btnExportPdf"));
    // 打印 becomes the tab's Enter button; eventFilter keeps Enter in the search box from reaching
    // it.
    SetEnterButton(this, btnPrint);
    connect(imgRefreshTemplate, &QToolButton::clicked, this, &TDeliveryListTab::ListTemplatesIntoBox);
    connect(btnExportPdf, &QPushButton::clicked, this, &TDeliveryListTab::ExportPdf);
    // Preview and print share PrintDelivery; the flag chooses a preview window over a job sent to
    // the printer.
    connect(btnPreview, &QPushButton::clicked, this, [this] { PrintDelivery(true); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { PrintDelivery(false); });

    model = new TDeliveryListModel(this);
    sgList = new QTableView(this);
    sgList->setObjectName(QStringLiteral("sgList"));
    sgList->setModel(model);
    // The model reads rows as they are shown, so after a refresh a row may hold another note;
    // keeping numbers here lets refreshKeepingSelection find the same notes again.
    connect(sgList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_selectedNOs = selectedDeliveryNOs();
        m_currentNO = currentDeliveryNO();
    });
    sgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgList->setToolTip(QStringLiteral("双击修改送货单"));
    sgList->verticalHeader()->setVisible(false);
    sgList->verticalHeader()->setDefaultSectionSize(30);
    sgList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter catches the Delete key on the table; see eventFilter.
    sgList->installEventFilter(this);
    // The first widths, set once: a refill keeps the widths the user gave the columns.
    const QList<int> &widths = TDeliveryListModel::columnWidths();
    for (int i = 0; i < widths.size(); ++i)
        sgList->setColumnWidth(i, widths[i]);

    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    // Each entry gives the action's object name, caption and slot; editing from the menu goes
    // through sgListDblClick, so it gets the same administrator check as a double-click.
    const QList<std::tuple<QString, QString, void (TDeliveryListTab::*)()>> items = {
        {QStringLiteral("mniEditDelivery"), QStringLiteral("修改选中收据(&E)"),
         &TDeliveryListTab::sgListDblClick},
        {QStringLiteral("mniCopyDelivery"), QStringLiteral("复制为新单(&N)"),
         &TDeliveryListTab::mniCopyDeliveryClick},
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
    QAction *pdfItem = pmList->addAction(QStringLiteral("导出PDF(&F)"));
    pdfItem->setObjectName(QStringLiteral("mniExportPdf"));
    connect(pdfItem, &QAction::triggered, this, &TDeliveryListTab::ExportPdf);
    pmList->addSeparator();
    QAction *binItem = pmList->addAction(QStringLiteral("回收站(&R)…"));
    binItem->setObjectName(QStringLiteral("mniDeliveryBin"));
    connect(binItem, &QAction::triggered, this, &TDeliveryListTab::mniDeliveryBinClick);
    // The position arrives in viewport coordinates, so it is mapped from the viewport, not from
    // the table, to place the menu under the mouse.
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
    filterRow->addWidget(btnExportPdf);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(buildSearchRow());
    layout->addWidget(sgList, 1);
}

QWidget *TDeliveryListTab::buildSearchRow()
{
    auto *row = new QWidget(this);
    edtSearch = new QLineEdit(row);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setClearButtonEnabled(true);
    edtSearch->setPlaceholderText(QStringLiteral("单号、客户、联系人、电话、备注或产品名称"));
    edtSearch->setMinimumWidth(280);
    auto *lblSearch = new QLabel(QStringLiteral("查找"), row);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    lblSearch->setBuddy(edtSearch);
    chkDateRange = new QCheckBox(QStringLiteral("日期从"), row);
    chkDateRange->setObjectName(QStringLiteral("chkDateRange"));
    const QDate today = Clock::today();
    // The range starts as the first day of this month to today; both edits stay disabled until
    // chkDateRange is checked.
    edtDateFrom = new QDateEdit(QDate(today.year(), today.month(), 1), row);
    edtDateFrom->setObjectName(QStringLiteral("edtDateFrom"));
    edtDateTo = new QDateEdit(today, row);
    edtDateTo->setObjectName(QStringLiteral("edtDateTo"));
    for (QDateEdit *date : {edtDateFrom, edtDateTo}) {
        date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        date->setCalendarPopup(true);
        date->setEnabled(false);
    }
    edtDateFrom->setAccessibleName(QStringLiteral("日期从"));
    auto *lblTo = new QLabel(QStringLiteral("至"), row);
    lblTo->setObjectName(QStringLiteral("lblDateTo"));
    lblTo->setBuddy(edtDateTo);

    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(250);
    // BindDeliveryList stops this timer itself, so Enter or the checkbox cancels a search still
    // pending.
    connect(m_searchTimer, &QTimer::timeout, this, &TDeliveryListTab::BindDeliveryList);
    // Notes written elsewhere (another PC on the server, a restore from the bin)
    // show without a click; a burst of writes refreshes the list once.
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    m_noticeTimer->setInterval(100);
    connect(m_noticeTimer, &QTimer::timeout, this, &TDeliveryListTab::refreshKeepingSelection);
    // Only changes to tb_DeliveryMain count; each notice restarts the timer, so notices arriving
    // less than 100 ms apart give a single refresh, 100 ms after the last one.
    connect(&TDataChanges::instance(), &TDataChanges::tableChanged, this, [this](const QString &table) {
        if (table.compare(QStringLiteral("tb_DeliveryMain"), Qt::CaseInsensitive) == 0)
            m_noticeTimer->start();
    });
    // Each keystroke restarts the 250 ms timer: typing three letters quickly gives one search, 250
    // ms after the third.
    connect(edtSearch, &QLineEdit::textChanged, m_searchTimer, qOverload<>(&QTimer::start));
    // Enter in the search box searches at once and goes to the found notes;
    // it never reaches 打印, the tab's Enter button.
    edtSearch->installEventFilter(this);
    // Toggling the range searches at once, without the timer, and enables or disables both date
    // edits.
    connect(chkDateRange, &QCheckBox::toggled, this, [this](bool on) {
        edtDateFrom->setEnabled(on);
        edtDateTo->setEnabled(on);
        BindDeliveryList();
    });
    for (QDateEdit *date : {edtDateFrom, edtDateTo})
        connect(date, &QDateEdit::dateChanged, m_searchTimer, qOverload<>(&QTimer::start));

    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblSearch);
    layout->addWidget(edtSearch, 1);
    layout->addSpacing(24);
    layout->addWidget(chkDateRange);
    layout->addWidget(edtDateFrom);
    layout->addWidget(lblTo);
    layout->addWidget(edtDateTo);
    layout->addStretch(1);
    return row;
}

TDeliveryQuery TDeliveryListTab::currentQuery() const
{
    TDeliveryQuery query;
    // currentIndex is -1 when nothing is chosen; qMax turns that into the first filter.
    query.filter = static_cast<TDeliveryFilter>(qMax(0, cbbListFilter->currentIndex()));
    query.text = edtSearch->text();
    // The dates go into the query only while the box is checked, so the disabled edits never
    // narrow the list.
    if (chkDateRange->isChecked()) {
        query.from = edtDateFrom->date();
        query.to = edtDateTo->date();
    }
    return query;
}

bool TDeliveryListTab::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled here; every other event takes the default path.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Delete in the table runs the same path as the menu's delete, with its administrator check
    // and confirmation, and is consumed.
    if (watched == sgList && key == Qt::Key_Delete) {
        mniDeleteDeliveryClick();
        return true;
    }
    // Enter in the search box binds at once and moves focus to the table; returning true keeps the
    // press from reaching the tab's Enter button.
    if (watched == edtSearch && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        BindDeliveryList();
        sgList->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TDeliveryListTab::FormShow()
{
    // A stored value outside the three filters falls back to the first.
    int filter = IniReadInteger(kMain, kFilterKey, 0);
    if (filter < 0 || filter > 2)
        filter = 0;
    {
        // Blocked so that setting the remembered filter neither binds the list a second time nor
        // writes the ini value back.
        const QSignalBlocker blocker(cbbListFilter);
        cbbListFilter->setCurrentIndex(filter);
    }
    ListTemplatesIntoBox();
    {
        // The stored position; beyond the list there is no selection.
        const QSignalBlocker blocker(cbbTemplate);
        const int index = IniReadInteger(kMain, kTemplateKey, 0);
        // A stored position that no longer fits the refilled list leaves no template chosen, so
        // currentText is empty.
        cbbTemplate->setCurrentIndex(index >= 0 && index < cbbTemplate->count() ? index : -1);
    }
    // The list is bound once here; the box signals are connected afterwards, and
    // Qt::UniqueConnection lets FormShow run again without doubling the slots.
    BindDeliveryList();
    connect(cbbListFilter, &QComboBox::currentIndexChanged, this, &TDeliveryListTab::cbbListFilterChange,
            Qt::UniqueConnection);
    // activated fires only for a choice made by the user, not for setCurrentIndex, so filling the
    // box never overwrites the stored position.
    connect(cbbTemplate, &QComboBox::activated, this, &TDeliveryListTab::cbbTemplateChange,
            Qt::UniqueConnection);
}

void TDeliveryListTab::ListTemplatesIntoBox()
{
    // Filling the box is no choice of the user: the stored position stays.
    const QSignalBlocker blocker(cbbTemplate);
    cbbTemplate->clear();
    cbbTemplate->addItems(ListTemplates());
    // After a refill the first template is chosen, but the ini value is untouched, because the
    // blocker and the activated signal keep cbbTemplateChange from running.
    cbbTemplate->setCurrentIndex(cbbTemplate->count() > 0 ? 0 : -1);
}

void TDeliveryListTab::cbbTemplateChange()
{
    // The position is stored, not the name; if the template list changes order, the stored
    // position picks another template.
    IniWriteInteger(kMain, kTemplateKey, cbbTemplate->currentIndex());
}

void TDeliveryListTab::PrintDelivery(bool preview)
{
    // selectedDeliveryNOs falls back to the current note, so this hint shows only when the table
    // has no current row either.
    const QStringList nos = selectedDeliveryNOs();
    if (nos.isEmpty()) {
        MsgHint(QStringLiteral("请先在列表中选择要打印的送货单。"));
        return;
    }
    printNotes(nos, preview);
}

TfrmPreview *TDeliveryListTab::printNote(const QString &deliveryNO, bool preview)
{
    return printNotes({deliveryNO}, preview);
}

TfrmPreview *TDeliveryListTab::printNotes(const QStringList &deliveryNOs, bool preview)
{
    TDeliveryPrint print;
    QString message;
    // The notes are gathered with the chosen template into one TDeliveryPrint; on failure its
    // message is shown and nothing opens.
    if (!PrepareDeliveryPrints(deliveryNOs, cbbTemplate->currentText(), print, &message)) {
        MsgHint(message);
        return nullptr;
    }
    if (!preview) {
        // A printed job returns nullptr; only a preview hands its window back to printNote's
        // callers.
        PrintDeliveryOnPrinter(print, window());
        return nullptr;
    }
    // The preview window belongs to the top-level window and is placed over it.
    auto *window = new TfrmPreview(print, this->window());
    PlaceWindow(window, this->window());
    window->show();
    return window;
}

void TDeliveryListTab::ExportPdf()
{
    const QStringList nos = selectedDeliveryNOs();
    if (nos.isEmpty()) {
        MsgHint(QStringLiteral("请先在列表中选择要打印的送货单。"));
        return;
    }
    const QString templateName = cbbTemplate->currentText();
    // Several notes: one file each into a folder, or all of them in one file.
    if (nos.size() > 1 &&
        MsgConfirm(
            CustomText(QStringLiteral("将导出 %1 张送货单。\r\r选【是】每张送货单导出为一个PDF文件（"
                                      "以送货单号命名，放入选择的文件夹），选【否】全部导出到一个PDF文件"))
                .arg(nos.size()))) {
        const QString folder =
            Prompts().existingDirectory(CustomText(QStringLiteral("选择导出文件夹")), QString());
        // A cancelled folder dialog ends the export without a message.
        if (folder.isEmpty())
            return;
        QStringList written;
        QString message;
        if (!PrintDeliveriesToPdfFolder(nos, templateName, folder, &written, &message))
            MsgError(message);
        else
            MsgDone(CustomText(QStringLiteral("已导出 %1 个PDF文件到 %2"))
                        .arg(written.size())
                        .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    TDeliveryPrint print;
    QString message;
    if (!PrepareDeliveryPrints(nos, templateName, print, &message)) {
        MsgHint(message);
        return;
    }
    // The suggested file name comes from the first selected note's number.
    const QString path = Prompts().saveFileName(CustomText(QStringLiteral("导出PDF")),
                                                PdfFileNameOf(nos.first()), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!PrintToPdf(print, path, &message))
        MsgError(message);
}

void TDeliveryListTab::BindDeliveryList()
{
    // Stopped first, so a search still pending does not refresh the list a second time.
    m_searchTimer->stop();
    if (!model->refresh(currentQuery()))
        return; // the list and its caption keep what they showed
    // Selecting row 0 fires selectionChanged, which overwrites m_selectedNOs and m_currentNO with
    // the first note.
    if (model->rowCount() > 0)
        sgList->selectRow(0);
    // The custom text holds %1 where the count goes; one without it is not used.
    const QString defaultCaption = QStringLiteral("【送货单记录：%1】");
    // With the default text and 42 notes the caption reads 【送货单记录：42】; a custom text without %1
    // would show no count, so the default is used.
    QString caption = CustomText(defaultCaption);
    if (!caption.contains(QLatin1String("%1")))
        caption = defaultCaption;
    Q_EMIT captionChanged(caption.arg(model->totalCount()));
}

// A refresh the user did not ask for keeps the notes they had selected, so a
// print or a delete that follows still means those notes.
void TDeliveryListTab::refreshKeepingSelection()
{
    // The rows are read from the store as they are shown, so by now a row may
    // hold another note: the numbers were taken when the user selected.
    const QStringList selected = m_selectedNOs;
    // The copies are taken before BindDeliveryList, whose selectRow(0) overwrites both members
    // through selectionChanged.
    const QString current = m_currentNO;
    BindDeliveryList();
    QItemSelection kept;
    // Notes no longer listed, deleted or now outside the query, give -1 and are dropped.
    for (const QString &no : selected)
        if (const int row = model->rowOfDeliveryNO(no); row >= 0)
            kept.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
    // When none of the old notes is listed, the row-0 selection from BindDeliveryList stays.
    if (kept.isEmpty())
        return;
    const int currentRow = model->rowOfDeliveryNO(current);
    // The current row moves first with NoUpdate, which leaves the selection alone; the select call
    // below then fires selectionChanged and the snapshot picks up both the kept rows and this
    // current note.
    if (currentRow >= 0)
        sgList->selectionModel()->setCurrentIndex(model->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    sgList->selectionModel()->select(kept, QItemSelectionModel::ClearAndSelect);
}

void TDeliveryListTab::cbbListFilterChange()
{
    // The list is bound before the new position is stored.
    BindDeliveryList();
    IniWriteInteger(kMain, kFilterKey, cbbListFilter->currentIndex());
}

QString TDeliveryListTab::currentDeliveryNO() const
{
    const QModelIndex current = sgList->currentIndex();
    // No current row gives an empty number.
    return current.isValid() ? model->deliveryNOAt(current.row()) : QString();
}

QStringList TDeliveryListTab::selectedDeliveryNOs() const
{
    // selectedRows lists only fully selected rows, in the order they were selected; sorting puts
    // the numbers top to bottom.
    QList<int> rows;
    for (const QModelIndex &index : sgList->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QStringList nos;
    for (int row : rows)
        nos.append(model->deliveryNOAt(row));
    // When no whole row is selected, the current note alone is used; rows whose number reads empty
    // are dropped.
    if (nos.isEmpty() && !currentDeliveryNO().isEmpty())
        nos.append(currentDeliveryNO());
    nos.removeAll(QString());
    return nos;
}

bool TDeliveryListTab::selectDeliveryNO(const QString &deliveryNO)
{
    // -1 means the note is outside the current query; the selection then stays as it was and false
    // is returned.
    const int row = model->rowOfDeliveryNO(deliveryNO);
    if (row < 0)
        return false;
    sgList->selectRow(row);
    sgList->scrollTo(model->index(row, 0));
    return true;
}

void TDeliveryListTab::sgListDblClick()
{
    // Editing is for administrators only; the menu's edit item runs this same check.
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
    const QStringList nos = selectedDeliveryNOs();
    if (nos.isEmpty())
        return;
    // A few numbers are named; more are counted.
    const QString which = nos.size() <= 5
                              ? CustomText(QStringLiteral("送货单 %1")).arg(nos.join(QStringLiteral("、")))
                              : CustomText(QStringLiteral("%1 张送货单")).arg(nos.size());
    if (!MsgConfirm(
            CustomText(QStringLiteral("确定删除%1吗？\r\r删除的送货单放入回收站，管理员可以从回收站还原。"))
                .arg(which)))
        return;
    // The row is taken before the delete; afterwards it is clamped to the shorter list: row 9 in a
    // list now five rows long selects row 4. A failed delete leaves the list as it was.
    const int row = sgList->currentIndex().row();
    if (DeleteDeliveries(nos)) {
        BindDeliveryList();
        // The keyboard stays where it was: on the note that took the deleted one's place.
        if (model->rowCount() > 0)
            sgList->selectRow(qBound(0, row, model->rowCount() - 1));
    }
}

void TDeliveryListTab::mniCopyDeliveryClick()
{
    const QString no = currentDeliveryNO();
    if (!no.isEmpty())
        Q_EMIT copyRequested(no);
}

void TDeliveryListTab::mniDeliveryBinClick()
{
    // UniqueConnection keeps a second opening of the bin window from connecting the restore signal
    // twice; no connection is made when no window is given back.
    auto *bin = ShowWindowOf<TfrmDeliveryBin>(window());
    if (bin)
        connect(bin, &TfrmDeliveryBin::notesRestored, this, &TDeliveryListTab::BindDeliveryList,
                Qt::UniqueConnection);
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
    DeleteDeliveries(FindDeliveryNOs(model->query()));
    BindDeliveryList();
}
