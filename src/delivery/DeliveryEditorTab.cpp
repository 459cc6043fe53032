/*
 * Builds and runs the tab where a delivery note is typed, stored, corrected or copied. It holds
 * the customer fields, a fixed grid of lines (a TLineGrid), a product picker table floating over
 * the grid, totals, signer boxes and buttons. The customer box matches typed codes or names
 * through LookUpTypedCustomer and fills the contact fields; grid edits recalculate line amounts
 * and the total, and gatherForSave collects everything into a TDeliveryNote that addNote or
 * btnEditClick hands to the store. m_changingNO marks a stored note open for correction and
 * decides which button Enter clicks. An application-wide event filter routes keys and presses to
 * the picker, the number box and the default button, while a single-shot timer writes the typed
 * note as a draft that offerDraft proposes on the next show.
 */
#include "delivery/DeliveryEditorTab.h"

#include "basedata/CustomerStore.h"
#include "config/Clock.h"
#include "config/IniHelper.h"
#include "config/LanguageHelper.h"
#include "delivery/DeliveryNumber.h"
#include "delivery/DeliveryStore.h"
#include "delivery/EditorDraft.h"
#include "delivery/LineGrid.h"
#include "delivery/ProductPickerModel.h"
#include "store/ADOHelper.h"
#include "store/DataChanges.h"
#include "store/Lookups.h"
#include "store/Messages.h"
#include "users/CurrentUser.h"
#include "widgets/ComboHelper.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

// Settings section shared by the remembered remark and signer names and by the clock check box.
const QString kMain = QStringLiteral("Main");
const QString kNameHint = QStringLiteral("当收据模板不支持每个产品分别备注时使用");
// Row height of both grids. placePicker sizes the picker from it, so the grids and the picker stay
// in step only while they all use this value.
constexpr int kRowHeight = 30;

QLabel *fieldLabel(QWidget *parent, const QString &name, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

template <typename T> T *named(QWidget *parent, const QString &name)
{
    auto *w = new T(parent);
    w->setObjectName(name);
    return w;
}

// Editable box that offers names but never adds typed text to its list (NoInsert), so the list
// stays what the database gave it.
QComboBox *nameBox(QWidget *parent, const QString &name, const QString &hint)
{
    auto *box = named<QComboBox>(parent, name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setToolTip(hint);
    box->setMinimumWidth(120);
    return box;
}

// Read-only and disabled, so the box takes neither focus nor input; only code sets its text.
QLineEdit *readOnlyBox(QWidget *parent, const QString &name, const QString &text)
{
    auto *edit = named<QLineEdit>(parent, name);
    edit->setText(text);
    edit->setReadOnly(true);
    edit->setEnabled(false);
    // Disabled, yet the totals must stay easy to read.
    edit->setStyleSheet(QStringLiteral("QLineEdit:disabled { color: #1a1a1a; }"));
    return edit;
}

// Sets column widths in order, hides the row header and fixes every row at kRowHeight, which
// placePicker relies on when it computes heights.
void setWidths(QTableView *grid, const QList<int> &widths)
{
    for (int i = 0; i < widths.size(); ++i)
        grid->setColumnWidth(i, widths[i]);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
}

} // namespace

// buildControls must run before InitGrids, because InitGrids fills and sizes the grids that
// buildControls creates.
TDeliveryEditorTab::TDeliveryEditorTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeliveryEditor"));
    buildControls();
    InitGrids();
    // Installed on the whole application so that eventFilter also sees the cell editors and
    // drop-down lists that appear after construction; the handlers compare the target with this
    // tab's widgets before acting.
    qApp->installEventFilter(this);

    // Each second the date and time boxes take the current moment, unless the check box is off or
    // a stored note is being corrected.
    tmrUpdateCurTime = new QTimer(this);
    tmrUpdateCurTime->setObjectName(QStringLiteral("tmrUpdateCurTime"));
    tmrUpdateCurTime->setInterval(1000);
    connect(tmrUpdateCurTime, &QTimer::timeout, this, &TDeliveryEditorTab::tmrUpdateCurTimeTimer);
    tmrUpdateCurTime->start();

    // The typed note goes to disk at most once a second after a change.
    m_draftTimer = new QTimer(this);
    m_draftTimer->setSingleShot(true);
    m_draftTimer->setInterval(1000);
    connect(m_draftTimer, &QTimer::timeout, this, &TDeliveryEditorTab::saveDraft);
    // Connected only after every widget exists, so the texts set while building the tab schedule
    // no draft.
    watchForDraft();
    // Any table write in the program reaches tableChanged, which reloads only the box listing that
    // table.
    connect(&TDataChanges::instance(), &TDataChanges::tableChanged, this, &TDeliveryEditorTab::tableChanged);
}

void TDeliveryEditorTab::buildControls()
{
    cbbCustomerName = nameBox(this, QStringLiteral("cbbCustomerName"),
                              QStringLiteral("可输入【助记码】或【客户名称】快速查询"));
    cbbCustomerName->setMinimumWidth(220);
    auto *imgRefreshCustomer = RefreshPicture(this, QStringLiteral("imgRefreshCustomer"));
    edtCustomerRealName = named<QLineEdit>(this, QStringLiteral("edtCustomerRealName"));
    edtCustomerPhone = named<QLineEdit>(this, QStringLiteral("edtCustomerPhone"));
    edtCustomerAddress = named<QLineEdit>(this, QStringLiteral("edtCustomerAddress"));
    edtDeliveryNO = named<QLineEdit>(this, QStringLiteral("edtDeliveryNO"));
    edtDeliveryNO->setReadOnly(true);
    // Placeholder number until FormShow sets the next free one.
    edtDeliveryNO->setText(QStringLiteral("000001"));
    edtDeliveryNO->setToolTip(QStringLiteral("单击: 获取最新收据编号\r\n双击: 重新设置收据编号"));
    // The filter turns a click into fetching the latest number and a double click into
    // numberWindowRequested.
    edtDeliveryNO->installEventFilter(this);
    // Hidden copy of the number box, kept equal to it by a connection below. GatherDelivery and
    // the draft read the number from here, and the noTranslate property marks it as not to be
    // translated.
    lblDeliveryNO = named<QLabel>(this, QStringLiteral("lblDeliveryNO"));
    lblDeliveryNO->setText(QStringLiteral("0"));
    lblDeliveryNO->setVisible(false);
    lblDeliveryNO->setProperty("noTranslate", true);
    edtDeliveryDate = named<QDateEdit>(this, QStringLiteral("edtDeliveryDate"));
    edtDeliveryDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    edtDeliveryDate->setCalendarPopup(true);
    stmpckrDeliveryTime = named<QTimeEdit>(this, QStringLiteral("stmpckrDeliveryTime"));
    stmpckrDeliveryTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    chkUpdateCurTime = named<QCheckBox>(this, QStringLiteral("chkUpdateCurTime"));
    chkUpdateCurTime->setToolTip(QStringLiteral("选择后将会自动更新当前时间！"));
    chkUpdateCurTime->setAccessibleName(QStringLiteral("选择后将会自动更新当前时间！"));

    edtTotalMoneyBig = readOnlyBox(this, QStringLiteral("edtTotalMoneyBig"), QStringLiteral("零元零角零分"));
    edtTotalMoney = readOnlyBox(this, QStringLiteral("edtTotalMoney"), QStringLiteral("0.00"));
    edtTotalMoney->setAlignment(Qt::AlignRight);
    cbbRemarkMain = nameBox(this, QStringLiteral("cbbRemarkMain"), kNameHint);
    auto *imgRefreshRemarkMain = RefreshPicture(this, QStringLiteral("imgRefreshRemarkMain"));
    edtCreateRealName = readOnlyBox(this, QStringLiteral("edtCreateRealName"), QString());
    cbbDirector = nameBox(this, QStringLiteral("cbbDirector"), kNameHint);
    auto *imgRefreshDirector = RefreshPicture(this, QStringLiteral("imgRefreshDirector"));
    cbbStorage = nameBox(this, QStringLiteral("cbbStorage"), kNameHint);
    auto *imgRefreshStorage = RefreshPicture(this, QStringLiteral("imgRefreshStorage"));
    cbbAccounting = nameBox(this, QStringLiteral("cbbAccounting"), kNameHint);
    auto *imgRefreshAccounting = RefreshPicture(this, QStringLiteral("imgRefreshAccounting"));

    btnOnlyAdd = named<QPushButton>(this, QStringLiteral("btnOnlyAdd"));
    btnOnlyAdd->setText(QStringLiteral("新增"));
    btnAddAndPrint = named<QPushButton>(this, QStringLiteral("btnAddAndPrint"));
    btnAddAndPrint->setText(QStringLiteral("新增并打印"));
    btnAddAndPrint->setDefault(true);
    btnEdit = named<QPushButton>(this, QStringLiteral("btnEdit"));
    btnEdit->setText(QStringLiteral("修改"));
    btnEdit->setEnabled(false);
    btnClean = named<QPushButton>(this, QStringLiteral("btnClean"));
    btnClean->setText(QStringLiteral("清空"));
    btnCopyNew = named<QPushButton>(this, QStringLiteral("btnCopyNew"));
    btnCopyNew->setText(QStringLiteral("复制为新单"));
    btnCopyNew->setEnabled(false);

    // Created as a TLineGrid for its editing signals but held in sgAdd as a table widget;
    // lineGrid() casts it back.
    auto *grid = new TLineGrid(this);
    grid->setObjectName(QStringLiteral("sgAdd"));
    sgAdd = grid;
    pickerModel = new TProductPickerModel(this);
    pickerModel->setObjectName(QStringLiteral("pickerModel"));
    // Belongs to no layout, so it floats over the grid wherever placePicker moves it.
    sgSelectProduct = new QTableView(this);
    sgSelectProduct->setObjectName(QStringLiteral("sgSelectProduct"));
    sgSelectProduct->setModel(pickerModel);

    // Layout: customer and number on top, the lines, then totals, names and buttons.
    auto *top = new QGridLayout;
    top->addWidget(fieldLabel(this, QStringLiteral("lbl2"), QStringLiteral("客户名称"), cbbCustomerName), 0,
                   0);
    auto *customerRow = new QHBoxLayout;
    customerRow->addWidget(cbbCustomerName, 1);
    customerRow->addWidget(imgRefreshCustomer);
    top->addLayout(customerRow, 0, 1);
    top->addWidget(fieldLabel(this, QStringLiteral("lbl6"), QStringLiteral("联系人"), edtCustomerRealName), 0,
                   2);
    top->addWidget(edtCustomerRealName, 0, 3);
    top->addWidget(fieldLabel(this, QStringLiteral("lbl7"), QStringLiteral("客户电话"), edtCustomerPhone), 0,
                   4);
    top->addWidget(edtCustomerPhone, 0, 5);
    top->addWidget(fieldLabel(this, QStringLiteral("lbl8"), QStringLiteral("送货地址"), edtCustomerAddress),
                   1, 0);
    top->addWidget(edtCustomerAddress, 1, 1);
    top->addWidget(fieldLabel(this, QStringLiteral("lbl3"), QStringLiteral("送货单号"), edtDeliveryNO), 1, 2);
    top->addWidget(edtDeliveryNO, 1, 3);
    top->addWidget(fieldLabel(this, QStringLiteral("lbl1"), QStringLiteral("送货日期"), edtDeliveryDate), 1,
                   4);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(edtDeliveryDate, 1);
    dateRow->addWidget(stmpckrDeliveryTime, 1);
    dateRow->addWidget(chkUpdateCurTime);
    top->addLayout(dateRow, 1, 5);
    // Stretch goes to the field columns, so the labels keep their natural width.
    top->setColumnStretch(1, 3);
    top->setColumnStretch(3, 2);
    top->setColumnStretch(5, 2);

    auto *totals = new QGridLayout;
    totals->addWidget(fieldLabel(this, QStringLiteral("lbl11"), QStringLiteral("合计"), edtTotalMoneyBig), 0,
                      0);
    totals->addWidget(edtTotalMoneyBig, 0, 1);
    totals->addWidget(fieldLabel(this, QStringLiteral("lbl12"), QStringLiteral("小写"), edtTotalMoney), 0, 2);
    totals->addWidget(edtTotalMoney, 0, 3);
    totals->addWidget(fieldLabel(this, QStringLiteral("lbl17"), QStringLiteral("备注"), cbbRemarkMain), 0, 4);
    auto *remarkRow = new QHBoxLayout;
    remarkRow->addWidget(cbbRemarkMain, 1);
    remarkRow->addWidget(imgRefreshRemarkMain);
    totals->addLayout(remarkRow, 0, 5);
    totals->addWidget(fieldLabel(this, QStringLiteral("lbl5"), QStringLiteral("经手人"), edtCreateRealName),
                      1, 0);
    totals->addWidget(edtCreateRealName, 1, 1);
    const QList<std::tuple<QString, QString, QComboBox *, QToolButton *>> names = {
        {QStringLiteral("lbl9"), QStringLiteral("主管"), cbbDirector, imgRefreshDirector},
        {QStringLiteral("lbl10"), QStringLiteral("仓库"), cbbStorage, imgRefreshStorage},
        {QStringLiteral("lbl13"), QStringLiteral("记账"), cbbAccounting, imgRefreshAccounting}};
    auto *nameRow = new QHBoxLayout;
    for (const auto &[labelName, caption, box, refresh] : names) {
        nameRow->addWidget(fieldLabel(this, labelName, caption, box));
        nameRow->addWidget(box, 1);
        nameRow->addWidget(refresh);
    }
    totals->addLayout(nameRow, 1, 2, 1, 4);
    totals->setColumnStretch(1, 3);
    totals->setColumnStretch(5, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The buttons sit right-aligned behind a stretch, in the same order as in the tab order below.
    for (QPushButton *b : {btnOnlyAdd, btnAddAndPrint, btnEdit, btnCopyNew, btnClean}) {
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(sgAdd, 1);
    layout->addLayout(totals);
    layout->addLayout(buttons);

    // Customer, then straight to the lines; date and time, which the clock
    // keeps current, come last.
    const QList<QWidget *> tabOrder = {cbbCustomerName,
                                       edtCustomerRealName,
                                       edtCustomerPhone,
                                       edtCustomerAddress,
                                       sgAdd,
                                       cbbRemarkMain,
                                       cbbDirector,
                                       cbbStorage,
                                       cbbAccounting,
                                       btnOnlyAdd,
                                       btnAddAndPrint,
                                       btnEdit,
                                       btnCopyNew,
                                       btnClean,
                                       edtDeliveryDate,
                                       stmpckrDeliveryTime,
                                       chkUpdateCurTime};
    // Each pair chains one widget to the next, so the list order is the Tab order.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(imgRefreshCustomer, &QToolButton::clicked, this, &TDeliveryEditorTab::BindCustomerCombo);
    const QList<std::tuple<QToolButton *, TNameList, QComboBox *>> refreshes = {
        {imgRefreshRemarkMain, TNameList::Remark, cbbRemarkMain},
        {imgRefreshDirector, TNameList::Director, cbbDirector},
        {imgRefreshStorage, TNameList::Storage, cbbStorage},
        {imgRefreshAccounting, TNameList::Accounting, cbbAccounting}};
    // The captures copy list and box because structured bindings cannot themselves be captured
    // before C++20.
    for (const auto &[button, list, box] : refreshes)
        connect(button, &QToolButton::clicked, this, [list = list, box = box] { BindNameCombo(list, box); });

    const QList<QPair<QComboBox *, QString>> remembered = {{cbbRemarkMain, QStringLiteral("Remark")},
                                                           {cbbDirector, QStringLiteral("Director")},
                                                           {cbbStorage, QStringLiteral("Storage")},
                                                           {cbbAccounting, QStringLiteral("Accounting")}};
    // Every edit of the remark or a signer box is written to the settings at once; FormShow reads
    // back only the three signers.
    for (const auto &[box, key] : remembered)
        connect(box, &QComboBox::editTextChanged, this,
                [key = key](const QString &text) { IniWriteString(kMain, key, text); });
    connect(cbbCustomerName, &QComboBox::editTextChanged, this, &TDeliveryEditorTab::cbbCustomerNameChange);
    // Leaving the box completes a code that was held back because it begins a longer one.
    connect(cbbCustomerName->lineEdit(), &QLineEdit::editingFinished, this,
            &TDeliveryEditorTab::completeTypedCustomer);
    connect(chkUpdateCurTime, &QCheckBox::clicked, this,
            [](bool checked) { IniWriteBool(kMain, QStringLiteral("UpdateCurTime"), checked); });
    connect(edtDeliveryNO, &QLineEdit::textChanged, lblDeliveryNO, &QLabel::setText);
    connect(edtTotalMoney, &QLineEdit::textChanged, this, &TDeliveryEditorTab::edtTotalMoneyChange);
    connect(edtCreateRealName, &QLineEdit::textChanged, this, &TDeliveryEditorTab::edtTotalMoneyChange);

    connect(btnOnlyAdd, &QPushButton::clicked, this, &TDeliveryEditorTab::btnOnlyAddClick);
    connect(btnAddAndPrint, &QPushButton::clicked, this, &TDeliveryEditorTab::btnAddAndPrintClick);
    connect(btnEdit, &QPushButton::clicked, this, &TDeliveryEditorTab::btnEditClick);
    connect(btnClean, &QPushButton::clicked, this, &TDeliveryEditorTab::btnCleanClick);
    connect(btnCopyNew, &QPushButton::clicked, this, &TDeliveryEditorTab::btnCopyNewClick);

    connect(grid, &TLineGrid::cellTextEdited, this, &TDeliveryEditorTab::cellEdited);
    // On the press: the cell editor opens there, so no click ever reaches the grid.
    connect(grid, &TLineGrid::pressed, this,
            [this](const QModelIndex &index) { sgAddClickCell(index.row(), index.column()); });
    connect(sgSelectProduct, &QTableView::clicked, this, &TDeliveryEditorTab::sgSelectProductClick);

    pmAdd = new QMenu(this);
    pmAdd->setObjectName(QStringLiteral("pmAdd"));
    QAction *clean = pmAdd->addAction(QStringLiteral("清空选中行数据(&D)"));
    clean->setObjectName(QStringLiteral("mnCleanSGInput"));
    connect(clean, &QAction::triggered, this, &TDeliveryEditorTab::mnCleanSGInputClick);
    QAction *cleanAll = pmAdd->addAction(QStringLiteral("清空所有行数据(&C)"));
    cleanAll->setObjectName(QStringLiteral("mnCleanSGAllInput"));
    connect(cleanAll, &QAction::triggered, this, &TDeliveryEditorTab::mnCleanSGAllInputClick);
    sgAdd->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so the menu opens where the pointer is.
    connect(sgAdd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmAdd->popup(sgAdd->viewport()->mapToGlobal(pos)); });

    for (QComboBox *box : {cbbCustomerName, cbbRemarkMain, cbbDirector, cbbStorage, cbbAccounting})
        box->view()->installEventFilter(this);
}

void TDeliveryEditorTab::InitGrids()
{
    sgAdd->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("名称及规格"),
                                      QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"),
                                      QStringLiteral("金额"), QStringLiteral("明细备注")});
    setWidths(sgAdd, {50, 300, 100, 100, 100, 120, 150});
    // One alignment per column, in header order: number, product, unit, quantity, price, amount,
    // remark.
    const Qt::Alignment alignments[TLineGrid::ColumnCount] = {
        Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter,  Qt::AlignCenter,
        Qt::AlignCenter, Qt::AlignRight | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
        Qt::AlignCenter};
    // Every cell gets an item up front, so cell() and setCell() find one in every row; column 0
    // carries the line number counting from 1.
    for (int row = 0; row < TLineGrid::LineCount; ++row) {
        for (int column = 0; column < TLineGrid::ColumnCount; ++column) {
            auto *item = new QTableWidgetItem(column == 0 ? QString::number(row + 1) : QString());
            item->setTextAlignment(alignments[column]);
            // The number and amount columns take no edits; RecalcAmounts writes the amount.
            if (column == TLineGrid::ColNo || column == TLineGrid::ColSubTotal)
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            sgAdd->setItem(row, column, item);
        }
    }
    // CurrentChanged opens an editor as soon as a cell becomes current, so moving between cells
    // goes from editor to editor.
    sgAdd->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    // One cell at a time, so currentRow is always the row being typed.
    sgAdd->setSelectionMode(QAbstractItemView::SingleSelection);
    sgAdd->horizontalHeader()->setStretchLastSection(true);

    setWidths(sgSelectProduct, {50, 100, 300, 70, 100, 100});
    sgSelectProduct->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgSelectProduct->setSelectionMode(QAbstractItemView::SingleSelection);
    sgSelectProduct->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgSelectProduct->setToolTip(QStringLiteral("按ESC: 关闭"));
    // NoFocus keeps the keyboard in the product editor while the picker shows; keys reach the
    // picker through handlePickerKey.
    sgSelectProduct->setFocusPolicy(Qt::NoFocus);
    // Wide enough for its columns and the scroll bar: never a sideways scroll.
    sgSelectProduct->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sum repeats the column widths set just above, so the two must change together.
    sgSelectProduct->setFixedWidth(50 + 100 + 300 + 70 + 100 + 100 + 2 * sgSelectProduct->frameWidth() +
                                   sgSelectProduct->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Hidden until showPicker finds rows to show.
    sgSelectProduct->hide();
}

void TDeliveryEditorTab::FormShow()
{
    // A fresh note: the next number, the user's real name as handler, the current date and time,
    // and the saved clock setting, which is on by default.
    setNumber(GetDeliveryNO());
    edtCreateRealName->setText(CurrentUser().RealName);
    const QDateTime now = Clock::now();
    edtDeliveryDate->setDate(now.date());
    stmpckrDeliveryTime->setTime(now.time());
    chkUpdateCurTime->setChecked(IniReadBool(kMain, QStringLiteral("UpdateCurTime"), true));
    // The remark list is bound, but the remembered remark is not put back, so each new note starts
    // with an empty remark.
    BindNameCombo(TNameList::Remark, cbbRemarkMain);
    const QList<std::tuple<TNameList, QComboBox *, QString>> names = {
        {TNameList::Director, cbbDirector, QStringLiteral("Director")},
        {TNameList::Storage, cbbStorage, QStringLiteral("Storage")},
        {TNameList::Accounting, cbbAccounting, QStringLiteral("Accounting")}};
    for (const auto &[list, box, key] : names) {
        BindNameCombo(list, box);
        const QString remembered = IniReadString(kMain, key, QString());
        // Blocked so that the remembered name is not written back to the settings.
        const QSignalBlocker blocker(box);
        box->setEditText(remembered);
    }
    BindCustomerCombo();
    cbbCustomerName->setFocus();                                  // a new note starts with its customer
    QTimer::singleShot(0, this, &TDeliveryEditorTab::offerDraft); // once the window is on screen
}

void TDeliveryEditorTab::BindCustomerCombo()
{
    // Blocked so that clearing the box runs no customer lookup, forgets no filled fields and
    // schedules no draft; the box ends empty with nothing selected.
    const QSignalBlocker blocker(cbbCustomerName);
    cbbCustomerName->clear();
    cbbCustomerName->addItems(AllCustomerNames());
    cbbCustomerName->setCurrentIndex(-1);
    cbbCustomerName->setEditText(QString());
}

void TDeliveryEditorTab::tableChanged(const QString &table)
{
    // Only tables that feed one of the boxes count, and each only once while a reload is pending;
    // names compare without case.
    if (!boxOfTable(table) || m_staleTables.contains(table, Qt::CaseInsensitive))
        return;
    // An import writes thousands of rows: reload each box once, after the writing.
    m_staleTables.append(table);
    // Only the first stale table schedules the reload; later ones join the list before it runs.
    if (m_staleTables.size() == 1)
        QTimer::singleShot(0, this, &TDeliveryEditorTab::reloadStaleBoxes);
}

void TDeliveryEditorTab::reloadStaleBoxes()
{
    // Taking the list empties it, so a change made during the reload schedules a new one.
    const QStringList tables = std::exchange(m_staleTables, {});
    for (const QString &table : tables) {
        // Never null here: tableChanged admits only tables that have a box.
        QComboBox *box = boxOfTable(table);
        // What the user has typed stays; only the offered names change.
        const QSignalBlocker blocker(box);
        const QString typed = box->currentText();
        if (box == cbbCustomerName)
            BindCustomerCombo();
        else
            BindNameCombo(*NameListOfTable(table), box);
        box->setEditText(typed);
    }
}

// The customer table maps to the customer box, the name-list tables to their boxes, and anything
// else to null.
QComboBox *TDeliveryEditorTab::boxOfTable(const QString &table) const
{
    if (table.compare(QStringLiteral("tb_Customer"), Qt::CaseInsensitive) == 0)
        return cbbCustomerName;
    const auto list = NameListOfTable(table);
    if (!list)
        return nullptr;
    switch (*list) {
    case TNameList::Remark:
        return cbbRemarkMain;
    case TNameList::Director:
        return cbbDirector;
    case TNameList::Storage:
        return cbbStorage;
    case TNameList::Accounting:
        return cbbAccounting;
    case TNameList::ProductUnit: // the editor offers no unit box
        break;
    }
    return nullptr;
}

// The customer box turns a typed code into the customer's name and fills the
// contact, phone and address. A code that begins a longer one (ZSWJ beside
// ZSWJD) is completed only when the user leaves the box or stores the note, so
// the next letter never lands on a name. The fields the box filled follow the
// match: another customer replaces them, no customer empties them.
void TDeliveryEditorTab::cbbCustomerNameChange(const QString &text)
{
    // Text set by setCustomerBoxText is not looked up again.
    if (m_settingCustomer)
        return;
    QString typed = text;
    // Letters and digits typed straight after a code became a name go on the code.
    if (m_filled && !m_completedCode.isEmpty() && typed.startsWith(m_filled->CustomerName) &&
        continuesCode(typed.mid(m_filled->CustomerName.size()))) {
        // For example, code AB was completed to a customer's name N. Typing C makes the box read N
        // followed by C, which becomes ABC, replaces the text in the box and is looked up as a
        // code.
        typed = m_completedCode + typed.mid(m_filled->CustomerName.size());
        setCustomerBoxText(typed);
    }
    // Cleared before the lookup; only fillCustomer, when called with a code, sets it again.
    m_completedCode.clear();
    const TTypedCustomer match = LookUpTypedCustomer(typed);
    // A name match fills at once. A code match fills unless the code also begins a longer code; in
    // that case, and when nothing matches, the fields filled earlier are forgotten.
    if (match.customer && !(match.byCode && match.beginsLongerCode))
        fillCustomer(*match.customer, match.byCode ? typed.trimmed() : QString());
    else
        forgetFilledCustomer();
}

// True only for non-empty text made of ASCII letters and digits; a space or a Chinese character
// ends the code.
bool TDeliveryEditorTab::continuesCode(const QString &added)
{
    if (added.isEmpty())
        return false;
    for (QChar c : added)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    return true;
}

// Runs when editing of the box finishes and before every save. It fills from a code match even
// when the code begins a longer one, remembers no code, and does nothing for a name match, which
// the change handler already filled.
void TDeliveryEditorTab::completeTypedCustomer()
{
    m_completedCode.clear();
    const TTypedCustomer match = LookUpTypedCustomer(cbbCustomerName->currentText());
    if (match.customer && match.byCode)
        fillCustomer(*match.customer, QString());
}

void TDeliveryEditorTab::fillCustomer(const TCustomer &customer, const QString &fromCode)
{
    // A typed code is replaced by the customer's name; a name already in the box is left as it is.
    if (cbbCustomerName->currentText() != customer.CustomerName)
        setCustomerBoxText(customer.CustomerName);
    edtCustomerRealName->setText(customer.CustomerRealName);
    edtCustomerPhone->setText(customer.CustomerPhone);
    edtCustomerAddress->setText(customer.CustomerAddress);
    // m_filled lets forgetFilledCustomer tell filled values from typed ones. fromCode is the code
    // that further letters continue, or empty after a name match.
    m_filled = customer;
    m_completedCode = fromCode;
}

void TDeliveryEditorTab::forgetFilledCustomer()
{
    if (!m_filled)
        return;
    // Only what the box put there goes; what the user typed into a field stays.
    const QList<QPair<QLineEdit *, QString>> filled = {{edtCustomerRealName, m_filled->CustomerRealName},
                                                       {edtCustomerPhone, m_filled->CustomerPhone},
                                                       {edtCustomerAddress, m_filled->CustomerAddress}};
    for (const auto &[edit, value] : filled)
        if (edit->text() == value)
            edit->clear();
    m_filled.reset();
}

void TDeliveryEditorTab::setCustomerBoxText(const QString &text)
{
    // The flag makes cbbCustomerNameChange ignore the change this causes; other slots on
    // editTextChanged, such as the draft timer, still run.
    m_settingCustomer = true;
    cbbCustomerName->setEditText(text);
    m_settingCustomer = false;
}

// A note or draft brings its own customer fields: nothing of them was filled by the box.
void TDeliveryEditorTab::showCustomer(const QString &name, const QString &realName, const QString &phone,
                                      const QString &address)
{
    setCustomerBoxText(name);
    edtCustomerRealName->setText(realName);
    edtCustomerPhone->setText(phone);
    edtCustomerAddress->setText(address);
    // With nothing marked as filled, a later change of the name leaves these fields alone, though
    // a new match still overwrites them.
    m_filled.reset();
    m_completedCode.clear();
}

void TDeliveryEditorTab::edtTotalMoneyChange()
{
    // The capitals follow the figures; text that is no number converts to 0.
    edtTotalMoneyBig->setText(MoneyToChinese(edtTotalMoney->text().toDouble()));
}

void TDeliveryEditorTab::setNumber(const QString &number)
{
    // The hidden label follows through the textChanged connection.
    edtDeliveryNO->setText(number);
}

void TDeliveryEditorTab::edtDeliveryNOClick()
{
    // While a stored note is corrected the box shows that note's number.
    if (m_changingNO.isEmpty())
        setNumber(GetDeliveryNO());
}

QString TDeliveryEditorTab::cell(int row, int column) const
{
    const QTableWidgetItem *item = sgAdd->item(row, column);
    return item ? item->text() : QString();
}

void TDeliveryEditorTab::setCell(int row, int column, const QString &text)
{
    if (QTableWidgetItem *item = sgAdd->item(row, column))
        item->setText(text);
}

void TDeliveryEditorTab::cellEdited(int row, int column, const QString &text)
{
    // Edits outside the current row are ignored. A product edit searches the picker, and a
    // quantity or price edit recalculates.
    if (row != sgAdd->currentRow())
        return;
    if (column == TLineGrid::ColProduct)
        showPicker(text, row);
    else if (column == TLineGrid::ColNum || column == TLineGrid::ColPrice)
        RecalcAmounts();
}

void TDeliveryEditorTab::RecalcAmounts()
{
    const int row = sgAdd->currentRow();
    const int column = sgAdd->currentColumn();
    // Only a quantity or price column recalculates its line; any other column just refreshes the
    // total.
    if (row >= 0 && (column == TLineGrid::ColNum || column == TLineGrid::ColPrice)) {
        const QString q = cell(row, TLineGrid::ColNum).trimmed();
        const QString p = cell(row, TLineGrid::ColPrice).trimmed();
        // A lone minus as price leaves both the amount and the total untouched.
        if (p == QStringLiteral("-"))
            return;
        // A lone "." or "-" is a number still being typed: the amount waits for it.
        const bool typing = q == QStringLiteral(".") || q == QStringLiteral("-") ||
                            p == QStringLiteral(".") || p == QStringLiteral("-.");
        // LineAmountText gives nothing for text it cannot use, and the old amount then stays.
        if (!typing)
            if (const auto amount = LineAmountText(q, p))
                setCell(row, TLineGrid::ColSubTotal, *amount);
    }
    updateTotal();
}

void TDeliveryEditorTab::updateTotal()
{
    QStringList amounts;
    // Every line's amount cell goes to TotalAmountText, blank ones included.
    for (int r = 0; r < TLineGrid::LineCount; ++r)
        amounts << cell(r, TLineGrid::ColSubTotal);
    edtTotalMoney->setText(TotalAmountText(amounts));
}

void TDeliveryEditorTab::sgAddClickCell(int row, int column)
{
    if (row < 0)
        return;
    // Pressing any other column closes the picker.
    if (column == TLineGrid::ColProduct)
        showPicker(cell(row, column), row);
    else
        sgSelectProduct->hide();
}

void TDeliveryEditorTab::showPicker(const QString &search, int row)
{
    if (!pickerModel->search(search))
        return; // the picker keeps its previous rows
    // The first row is preselected, so Tab or Enter takes it without any arrow key.
    if (pickerModel->rowCount() > 0)
        sgSelectProduct->setCurrentIndex(pickerModel->index(0, 0));
    placePicker(row);
    sgSelectProduct->show();
    sgSelectProduct->raise();
}

void TDeliveryEditorTab::placePicker(int row)
{
    // As tall as its rows, ten at most, and never over the row being typed:
    // below it, or above it when there is more room there.
    const int shown = qBound(1, pickerModel->rowCount(), 10);
    const int frame = 2 * sgSelectProduct->frameWidth();
    int height = sgSelectProduct->horizontalHeader()->sizeHint().height() + shown * kRowHeight + frame;
    // The row's position is mapped from the grid's viewport into tab coordinates, where the picker
    // lives.
    const int rowTop = sgAdd->viewport()->mapTo(this, QPoint(0, sgAdd->rowViewportPosition(row))).y();
    const int rowBottom = rowTop + sgAdd->rowHeight(row);
    const int below = this->height() - rowBottom;
    const int above = rowTop;
    int top = rowBottom;
    // For example, a row spanning 470 to 500 in a 600-high tab leaves 100 below and 470 above. A
    // ten-row picker (header, 300 and frame) does not fit below, so it goes above with its top at
    // 470 minus its height.
    if (height > below && above > below) {
        height = qMin(height, above);
        top = rowTop - height;
    } else {
        // Below the row, the picker shrinks to the room left but stays at least one row tall, even
        // past the tab's bottom edge.
        height = qMin(height, qMax(below, kRowHeight));
    }
    sgSelectProduct->setFixedHeight(height);
    sgSelectProduct->move(sgAdd->x(), top);
}

bool TDeliveryEditorTab::pickerHasRows() const
{
    return sgSelectProduct->isVisible() && pickerModel->rowCount() > 0;
}

void TDeliveryEditorTab::movePickerRow(int step)
{
    const int last = pickerModel->rowCount() - 1;
    // Clamped to the list, so Up on the first row and Down on the last stay put; with no current
    // row, Down lands on row 0.
    const int row = qBound(0, sgSelectProduct->currentIndex().row() + step, last);
    sgSelectProduct->setCurrentIndex(pickerModel->index(row, 0));
    sgSelectProduct->scrollTo(pickerModel->index(row, 0));
}

void TDeliveryEditorTab::sgSelectProductClick()
{
    takeProduct();
}

bool TDeliveryEditorTab::takeProduct()
{
    const int pick = sgSelectProduct->currentIndex().row();
    if (pickerModel->rowCount() == 0 || pick < 0)
        return false;
    // Picker columns are read by position: 2 is the name, 3 the unit, 4 the price and 5 the
    // remark.
    auto text = [this, pick](int c) { return pickerModel->textAt(pick, c); };
    const QString name = text(2).trimmed();
    // A blank name, or one equal to the product column's header text, is not taken.
    if (name.isEmpty() || name == QStringLiteral("名称及规格"))
        return false;
    // With no current grid row, the product goes into the first line.
    const int row = sgAdd->currentRow() < 0 ? 0 : sgAdd->currentRow();
    lineGrid()->finishEditing();
    // A quantity typed before the product stays; only an empty one becomes 1.
    QString quantity = cell(row, TLineGrid::ColNum).trimmed();
    if (quantity.isEmpty())
        quantity = QStringLiteral("1");
    setCell(row, TLineGrid::ColProduct, name);
    setCell(row, TLineGrid::ColUnit, text(3).trimmed());
    setCell(row, TLineGrid::ColNum, quantity);
    setCell(row, TLineGrid::ColPrice, text(4));
    // When quantity × price cannot be computed, the amount shows the price text.
    setCell(row, TLineGrid::ColSubTotal, LineAmountText(quantity, text(4)).value_or(text(4)));
    setCell(row, TLineGrid::ColRemark, text(5));
    sgSelectProduct->hide();
    // From the product column this only refreshes the total.
    RecalcAmounts();
    return true;
}

void TDeliveryEditorTab::mnCleanSGInputClick()
{
    const int row = sgAdd->currentRow();
    if (row < 0)
        return;
    lineGrid()->finishEditing();
    // Columns from the product on are cleared, and the line number stays.
    for (int c = TLineGrid::ColProduct; c < TLineGrid::ColumnCount; ++c)
        setCell(row, c, QString());
    RecalcAmounts();
}

void TDeliveryEditorTab::mnCleanSGAllInputClick()
{
    lineGrid()->finishEditing();
    for (int r = 0; r < TLineGrid::LineCount; ++r)
        for (int c = TLineGrid::ColProduct; c < TLineGrid::ColumnCount; ++c)
            setCell(r, c, QString());
    RecalcAmounts();
}

void TDeliveryEditorTab::tmrUpdateCurTimeTimer()
{
    // A correction keeps the note's own date and time unless the user changes them.
    if (!chkUpdateCurTime->isChecked() || isCorrecting())
        return;
    const QDateTime now = Clock::now();
    edtDeliveryDate->setDate(now.date());
    stmpckrDeliveryTime->setTime(now.time());
}

void TDeliveryEditorTab::CleanDelivery()
{
    // Ends any correction first, which also makes Add-and-print the default button again.
    setCorrecting(QString());
    lineGrid()->finishEditing();
    {
        // Blocked so that emptying the box looks up no customer; showCustomer also drops what was
        // filled and any held code.
        const QSignalBlocker blocker(cbbCustomerName);
        cbbCustomerName->setCurrentIndex(-1);
        showCustomer(QString(), QString(), QString(), QString());
    }
    edtTotalMoney->setText(QStringLiteral("0.00"));
    edtTotalMoneyChange();
    lblDeliveryNO->setText(edtDeliveryNO->text());
    SetComboBoxItemIndex(cbbRemarkMain, QString());
    for (int r = 0; r < TLineGrid::LineCount; ++r)
        for (int c = TLineGrid::ColProduct; c < TLineGrid::ColumnCount; ++c)
            setCell(r, c, QString());
    // The first line's product cell becomes current without changing the selection.
    sgAdd->setCurrentCell(0, TLineGrid::ColProduct, QItemSelectionModel::NoUpdate);
    // Last, because the clears above started the draft timer; discardDraft stops it and removes
    // the saved draft.
    discardDraft();
}

QList<TEditorRow> TDeliveryEditorTab::editorRows() const
{
    QList<TEditorRow> rows;
    for (int r = 0; r < TLineGrid::LineCount; ++r)
        rows.append({cell(r, 1), cell(r, 2), cell(r, 3), cell(r, 4), cell(r, 5), cell(r, 6)});
    return rows;
}

// Builds the note from the boxes and changes nothing on screen; note is written only when every
// row converts.
bool TDeliveryEditorTab::GatherDelivery(TDeliveryNote &note, QString *error) const
{
    TDeliveryNote n;
    // The number comes from the hidden label, which follows the number box.
    n.DeliveryNO = lblDeliveryNO->text();
    n.DeliveryDate = QDateTime(edtDeliveryDate->date(), stmpckrDeliveryTime->time());
    n.CustomerName = cbbCustomerName->currentText();
    n.CustomerRealName = edtCustomerRealName->text();
    n.CustomerPhone = edtCustomerPhone->text();
    n.CustomerAddress = edtCustomerAddress->text();
    n.Remark = cbbRemarkMain->currentText();
    n.CreateRealName = edtCreateRealName->text();
    n.Director = cbbDirector->currentText();
    n.Storage = cbbStorage->currentText();
    n.Accounting = cbbAccounting->currentText();
    // Rows that cannot become lines stop the gather with the error text and leave note as it was.
    if (!LinesFromEditorRows(editorRows(), n.Lines, error))
        return false;
    // The total is what the stored lines add up to, whatever the boxes showed.
    n.TotalMoney = TotalOfLines(n.Lines);
    n.TotalMoneyBig = MoneyToChinese(n.TotalMoney);
    note = n;
    return true;
}

bool TDeliveryEditorTab::gatherForSave(TDeliveryNote &note)
{
    lineGrid()->finishEditing();
    completeTypedCustomer(); // a whole code still in the box names its customer
    QString error;
    if (!GatherDelivery(note, &error)) {
        MsgError(error);
        return false;
    }
    // The store's own checks run before the read-only test, so a bad note is reported first.
    if (const QString problem = NoteProblem(note); !problem.isEmpty()) {
        MsgError(CustomText(problem));
        return false;
    }
    if (DatabaseIsReadOnly()) {
        MsgError(CustomText(QStringLiteral("数据库文件只读，送货单没有保存。")));
        return false;
    }
    // Amounts in figures and capitals stay exact; only the digit boxes of a
    // printed form would lose their highest digits.
    const QStringList overflows = DigitBoxOverflows(note);
    // Each overflowing amount is named in the question, and choosing No returns to editing.
    if (!overflows.isEmpty() &&
        !MsgConfirm(
            CustomText(QStringLiteral("%1 超出了打印格式的九个数字格，打印时数字格中将缺少最高位"
                                      "（小写和大写金额不受影响）。\r\r选【是】仍然保存，选【否】返回修改"))
                .arg(overflows.join(QStringLiteral("、")))))
        return false;
    return true;
}

void TDeliveryEditorTab::showSaveFailure(const QString &error)
{
    // A read-only database gets its own message; otherwise the store's error is shown, if there is
    // one.
    if (LastWriteWasReadOnly())
        MsgError(CustomText(QStringLiteral("数据库文件只读，送货单没有保存。")));
    else if (!error.isEmpty())
        MsgError(error);
}

QString TDeliveryEditorTab::addNote()
{
    // A note open for correction is stored once more only when the user says so.
    if (isCorrecting() &&
        !MsgConfirm(CustomText(QStringLiteral("正在修改送货单 %1。\r\r选【是】将当前内容另存为一张新的送货单"
                                              "（原送货单不变），选【否】取消操作"))
                        .arg(m_changingNO)))
        return QString();
    TDeliveryNote note;
    if (!gatherForSave(note))
        return QString();
    QString error;
    // The guard lives only for the store call, and any failure is then reported through
    // showSaveFailure.
    const auto stored = [&] {
        const TQuietReadOnly quiet;
        return AddNewDeliveryNote(note, &error);
    }();
    if (!stored) {
        showSaveFailure(error);
        return QString(); // the editor keeps the note
    }
    Q_EMIT notesChanged();
    Q_EMIT noteAdded(*stored);
    // Advances the counter and shows the next number before clearing; CleanDelivery then copies
    // that number into the hidden label.
    IncDeliveryNOBeginNum();
    setNumber(GetDeliveryNO());
    CleanDelivery();
    cbbCustomerName->setFocus(); // the next note starts with its customer
    Q_EMIT statusMessage(CustomText(QStringLiteral("已保存 送货单")) + QLatin1Char(' ') + *stored);
    // The stored number, or empty when nothing was stored; btnAddAndPrintClick prints only a
    // non-empty one.
    return *stored;
}

void TDeliveryEditorTab::btnOnlyAddClick()
{
    addNote();
}

void TDeliveryEditorTab::btnAddAndPrintClick()
{
    const QString added = addNote();
    if (!added.isEmpty())
        Q_EMIT printRequested(added);
}

void TDeliveryEditorTab::btnEditClick()
{
    if (!isCorrecting())
        return; // only a stored note that is open can be corrected
    TDeliveryNote note;
    if (!gatherForSave(note))
        return;
    // Always the note that was opened, whatever the number box was made to show.
    const QString changed = m_changingNO;
    note.DeliveryNO = changed;
    bool replaced = false;
    {
        const TQuietReadOnly quiet;
        replaced = ReplaceDeliveryNote(changed, note);
    }
    if (!replaced) {
        showSaveFailure(QString());
        return;
    }
    Q_EMIT notesChanged();
    // After the correction the box shows the next free number for a new note.
    setNumber(GetDeliveryNO());
    CleanDelivery();
    cbbCustomerName->setFocus();
    Q_EMIT statusMessage(CustomText(QStringLiteral("已修改 送货单")) + QLatin1Char(' ') + changed);
}

void TDeliveryEditorTab::setCorrecting(const QString &deliveryNO)
{
    m_changingNO = deliveryNO;
    const bool correcting = !deliveryNO.isEmpty();
    // Correct and Copy-as-new are usable only while a stored note is open.
    btnEdit->setEnabled(correcting);
    btnCopyNew->setEnabled(correcting);
    // Enter stores what is being written: the correction, or a new note.
    btnEdit->setDefault(correcting);
    btnAddAndPrint->setDefault(!correcting);
}

bool TDeliveryEditorTab::hasTypedLines() const
{
    const QList<TEditorRow> rows = editorRows();
    // True when any grid row is not blank by IsBlankRow; customer fields alone do not count.
    return std::any_of(rows.begin(), rows.end(), [](const TEditorRow &row) { return !IsBlankRow(row); });
}

void TDeliveryEditorTab::btnCleanClick()
{
    if (hasTypedLines() && !MsgConfirm(CustomText(QStringLiteral(
                               "清空编辑区？已输入的送货单内容将丢失。\r\r选【是】清空，选【否】取消操作"))))
        return;
    // After a correction the box would still show the corrected note's number.
    const bool wasCorrecting = isCorrecting();
    CleanDelivery();
    if (wasCorrecting)
        setNumber(GetDeliveryNO());
    cbbCustomerName->setFocus();
}

void TDeliveryEditorTab::btnCopyNewClick()
{
    if (!isCorrecting())
        return;
    lineGrid()->finishEditing();
    // The content stays as it is; it is no longer the stored note.
    setCorrecting(QString());
    // A new number, the current date and time, and a draft that now saves as a new note because
    // ChangingNO is empty.
    setNumber(GetDeliveryNO());
    const QDateTime now = Clock::now();
    edtDeliveryDate->setDate(now.date());
    stmpckrDeliveryTime->setTime(now.time());
    scheduleDraft();
}

bool TDeliveryEditorTab::CopyAsNew(const QString &deliveryNO)
{
    // False when the note is gone or the user keeps the typed lines.
    const auto note = loadForEditor(deliveryNO);
    if (!note)
        return false;
    fillAsNew(*note);
    return true;
}

std::optional<TDeliveryNote> TDeliveryEditorTab::loadForEditor(const QString &deliveryNO) const
{
    auto note = LoadDeliveryNote(deliveryNO);
    if (!note) {
        MsgHint(QStringLiteral("送货单 ") + deliveryNO + QStringLiteral(" 已不存在，请刷新列表。"));
        return std::nullopt;
    }
    // Typed lines give way to another note only when the user says so.
    if (hasTypedLines() &&
        !MsgConfirm(CustomText(QStringLiteral("编辑区中有尚未保存的送货单，继续将替换它的内容。\r\r"
                                              "选【是】继续，选【否】取消操作"))))
        return std::nullopt;
    return note;
}

void TDeliveryEditorTab::fillAsNew(const TDeliveryNote &note)
{
    CleanDelivery();
    showNote(note);
    // showNote's number and date give way to the next free number and the current moment; unlike a
    // correction, no note is marked open.
    setNumber(GetDeliveryNO());
    const QDateTime now = Clock::now();
    edtDeliveryDate->setDate(now.date());
    stmpckrDeliveryTime->setTime(now.time());
    scheduleDraft();
    cbbCustomerName->setFocus();
}

bool TDeliveryEditorTab::OpenForChange(const QString &deliveryNO)
{
    // Only administrators may open a stored note for correction; copying as new has no such check.
    if (!CurrentUserIsAdministrator()) {
        MsgHint(QStringLiteral("只有管理员才能修改送货单！"));
        return false;
    }
    const auto note = loadForEditor(deliveryNO);
    if (!note)
        return false;
    CleanDelivery();
    showNote(*note);
    // Marked last, after CleanDelivery ended any earlier correction.
    setCorrecting(note->DeliveryNO);
    return true;
}

void TDeliveryEditorTab::showNote(const TDeliveryNote &note)
{
    setNumber(note.DeliveryNO);
    lblDeliveryNO->setText(note.DeliveryNO);
    edtDeliveryDate->setDate(note.DeliveryDate.date());
    stmpckrDeliveryTime->setTime(note.DeliveryDate.time());
    showCustomer(note.CustomerName, note.CustomerRealName, note.CustomerPhone, note.CustomerAddress);
    // The stored remark as it is, also when the remark list no longer offers it.
    cbbRemarkMain->setEditText(note.Remark);
    for (int i = 0; i < note.Lines.size() && i < TLineGrid::LineCount; ++i) {
        const TDeliveryLine &line = note.Lines[i];
        setCell(i, TLineGrid::ColProduct, line.Product);
        setCell(i, TLineGrid::ColUnit, line.ProUnit);
        setCell(i, TLineGrid::ColNum, line.Num.shortText());
        setCell(i, TLineGrid::ColPrice, line.Price.text());
        // Shown as quantity × price, so that saving the change stores what is seen.
        setCell(i, TLineGrid::ColSubTotal, line.Num.times(line.Price).value_or(line.SubTotal).text());
        setCell(i, TLineGrid::ColRemark, line.Remark);
    }
    updateTotal();
}

bool TDeliveryEditorTab::isEditorKeyTarget(QObject *watched) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // Only widgets of this tab count, and only while the tab is visible.
    return widget && isVisible() && (widget == this || isAncestorOf(widget));
}

static bool isEnterKey(const QEvent *event)
{
    // Called only for ShortcutOverride events, which are key events, so the cast holds.
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A combo box of this tab whose drop-down list holds the key.
static bool isOpenDropDownOf(const QWidget *tab, QObject *watched)
{
    // The first combo box among the target and its parents decides.
    for (QObject *o = watched; o; o = o->parent())
        if (auto *box = qobject_cast<QComboBox *>(o))
            return tab->isAncestorOf(box) && box->view()->isVisible();
    return false;
}

// Keys while the picker is shown and a product is being typed: Down and Up walk
// the picker, Tab (or Right at the end of the text) takes its row and goes on
// to the quantity.
bool TDeliveryEditorTab::handlePickerKey(QObject *watched, int key)
{
    QLineEdit *edit = lineGrid()->openLineEditor();
    // Acts only while the picker has rows and the key goes to the open product editor.
    if (!pickerHasRows() || !edit || watched != edit || sgAdd->currentColumn() != TLineGrid::ColProduct)
        return false;
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        movePickerRow(key == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Right:
        // Right inside the text, or with text selected, still moves the caret.
        if (edit->cursorPosition() < edit->text().size() || edit->hasSelectedText())
            return false;
        [[fallthrough]];
    case Qt::Key_Tab: {
        const int row = sgAdd->currentRow();
        // When nothing is taken, the key goes on to the editor.
        if (!takeProduct())
            return false;
        // Opens the quantity editor of the same line.
        lineGrid()->editCell(row, TLineGrid::ColNum);
        return true;
    }
    default:
        return false;
    }
}

bool TDeliveryEditorTab::handleKey(QObject *watched, int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key == Qt::Key_Escape) {
        sgSelectProduct->hide();
        // Escape closes the picker and still reaches its widget.
        return false;
    }
    if (handlePickerKey(watched, key))
        return true;
    if (!enter)
        return false;
    if (!isEditorKeyTarget(watched))
        return false;
    // Enter clicks the button that setCorrecting made default. When another button has focus, the
    // key is left to that button.
    QPushButton *defaultButton = isCorrecting() ? btnEdit : btnAddAndPrint;
    auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    if (button && button != defaultButton)
        return false;
    defaultButton->click();
    return true;
}

bool TDeliveryEditorTab::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // An open drop-down list takes Enter already here, before the key press,
        // and closes; the picker's row then goes into the line, once the list
        // and its editor are done with the key.
        if (isVisible() && isEnterKey(event) && isOpenDropDownOf(this, watched) &&
            pickerModel->rowCount() > 0 && !m_takePending) {
            // Repeated ShortcutOverride events for one Enter schedule only one take.
            m_takePending = true;
            QTimer::singleShot(0, this, [this] {
                m_takePending = false;
                if (takeProduct())
                    sgAdd->setFocus(); // the list's editor had the keyboard and is gone
            });
        }
        break;
    case QEvent::KeyPress:
        // Keys reach handleKey only while the tab is visible, and a true result consumes the key.
        if (isVisible() && handleKey(watched, static_cast<QKeyEvent *>(event)->key()))
            return true;
        break;
    case QEvent::MouseButtonPress:
        // A click into the product being typed opens the picker too.
        if (watched == lineGrid()->openLineEditor() && sgAdd->currentColumn() == TLineGrid::ColProduct &&
            !sgSelectProduct->isVisible())
            showPicker(cell(sgAdd->currentRow(), TLineGrid::ColProduct), sgAdd->currentRow());
        break;
    case QEvent::MouseButtonRelease:
        if (watched == edtDeliveryNO && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            edtDeliveryNOClick();
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == edtDeliveryNO) {
            // Consumed so that the box does nothing else with the double click.
            Q_EMIT numberWindowRequested();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

TLineGrid *TDeliveryEditorTab::lineGrid() const
{
    // sgAdd is always created as a TLineGrid in buildControls, so the cast holds.
    return static_cast<TLineGrid *>(sgAdd);
}

void TDeliveryEditorTab::watchForDraft()
{
    // Any item change, including those made by code, schedules a save.
    connect(sgAdd, &QTableWidget::itemChanged, this, &TDeliveryEditorTab::scheduleDraft);
    for (QLineEdit *edit : {edtCustomerRealName, edtCustomerPhone, edtCustomerAddress})
        connect(edit, &QLineEdit::textChanged, this, &TDeliveryEditorTab::scheduleDraft);
    for (QComboBox *box : {cbbCustomerName, cbbRemarkMain})
        connect(box, &QComboBox::editTextChanged, this, &TDeliveryEditorTab::scheduleDraft);
}

void TDeliveryEditorTab::scheduleDraft()
{
    // A running timer is not restarted, so steady typing still saves about once a second instead
    // of waiting for a pause.
    if (!m_draftTimer->isActive())
        m_draftTimer->start();
}

TEditorDraft TDeliveryEditorTab::currentDraft() const
{
    TEditorDraft draft;
    draft.DeliveryNO = lblDeliveryNO->text();
    // ChangingNO lets restoreDraft resume a correction.
    draft.ChangingNO = m_changingNO;
    // Date and time are stored as text in the same form that stored notes use.
    draft.DeliveryDate = StoredDateText(QDateTime(edtDeliveryDate->date(), stmpckrDeliveryTime->time()));
    draft.CustomerName = cbbCustomerName->currentText();
    draft.CustomerRealName = edtCustomerRealName->text();
    draft.CustomerPhone = edtCustomerPhone->text();
    draft.CustomerAddress = edtCustomerAddress->text();
    draft.Remark = cbbRemarkMain->currentText();
    draft.Rows = editorRows();
    return draft;
}

void TDeliveryEditorTab::saveDraft()
{
    SaveEditorDraft(currentDraft());
}

void TDeliveryEditorTab::discardDraft()
{
    // Stopped first, so no pending save rewrites the draft just removed.
    m_draftTimer->stop();
    RemoveEditorDraft();
}

void TDeliveryEditorTab::offerDraft()
{
    const auto draft = LoadEditorDraft();
    if (!draft)
        return;
    // Declining removes the draft, so it is offered only once.
    if (!MsgConfirm(QStringLiteral("恢复未保存的送货单？"))) {
        RemoveEditorDraft();
        return;
    }
    restoreDraft(*draft);
}

void TDeliveryEditorTab::restoreDraft(const TEditorDraft &draft)
{
    // CleanDelivery also discards the saved draft, which is why saveDraft runs at the end.
    CleanDelivery();
    // A correction goes on only while its note is still stored; else it becomes a new note.
    const bool changing = !draft.ChangingNO.isEmpty() && LoadDeliveryNote(draft.ChangingNO).has_value();
    if (changing)
        setNumber(draft.ChangingNO);
    setCorrecting(changing ? draft.ChangingNO : QString());
    const QDateTime date = DateFromStoredText(draft.DeliveryDate);
    // An unreadable date leaves whatever date and time the boxes already hold.
    if (date.isValid()) {
        edtDeliveryDate->setDate(date.date());
        stmpckrDeliveryTime->setTime(date.time());
    }
    showCustomer(draft.CustomerName, draft.CustomerRealName, draft.CustomerPhone, draft.CustomerAddress);
    cbbRemarkMain->setEditText(draft.Remark);
    for (int r = 0; r < draft.Rows.size() && r < TLineGrid::LineCount; ++r) {
        const TEditorRow &row = draft.Rows[r];
        // Texts in grid column order, from the product column on.
        const QString texts[] = {row.Product, row.ProUnit, row.Num, row.Price, row.SubTotal, row.Remark};
        for (int c = TLineGrid::ColProduct; c < TLineGrid::ColumnCount; ++c)
            setCell(r, c, texts[c - TLineGrid::ColProduct]);
    }
    updateTotal();
    saveDraft(); // the restored note is the draft again until it is stored
}
