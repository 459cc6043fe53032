/*
 * Builds one statistics window from a TStatWindowSpec: a condition group whose check boxes switch
 * their fields on and off and store their state in the settings, and a result place that stacks
 * the grid, a chart and a message label. FormCreate must run after the constructor to load the
 * stored style, checks and name lists. btnStatClick gathers the conditions, checks them and runs
 * the model, then showResult picks the grid or a chart by the chosen style. A failed read sets
 * m_failure, which keeps the message label in front and blocks export until a later run succeeds.
 * Export reads every row first, then writes the grid with its current column widths.
 */
#include "stats/ufrmStatBase.h"

#include "basedata/ufrmBaseForm.h"
#include "config/Clock.h"
#include "config/IniHelper.h"
#include "stats/StatChart.h"
#include "stats/StatExport.h"
#include "store/Lookups.h"
#include "store/Messages.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/ComboHelper.h"
#include "widgets/WindowRegistry.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QToolButton>

namespace {

// All settings live in the "Main" section: the style as its position in showStyles(), each
// condition as whether its box is checked.
const QString kSection = QStringLiteral("Main");
const QString kShowStyle = QStringLiteral("StatShowStyle");
const QString kDate = QStringLiteral("StatDeliveryDate");
const QString kNumber = QStringLiteral("StatDeliveryNO");
const QString kCustomer = QStringLiteral("StatCustomerName");
const QString kMaker = QStringLiteral("StatCreateRealName");

// Starts checked, so a box looks checked until FormCreate applies the stored value, which itself
// is true when nothing is stored.
QCheckBox *conditionBox(QWidget *parent, const QString &name, const QString &text)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(true); // checked at design; the settings decide
    return box;
}

QDateEdit *dateBox(QWidget *parent, const QString &name)
{
    auto *box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    box->setCalendarPopup(true);
    box->setMinimumWidth(110);
    return box;
}

// Not editable, so its text is always a listed name or nothing at all (currentIndex -1), and
// conditions() turns nothing into an empty string.
QComboBox *listBox(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(false);
    box->setMinimumWidth(150);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return box;
}

} // namespace

// Position 0 is the grid; showResult casts the position straight to TStatChartStyle, so this order
// and that enum's order must agree.
QStringList TfrmStatBase::showStyles()
{
    return {QStringLiteral("数值显示"), QStringLiteral("条型图表"), QStringLiteral("饼型图表"),
            QStringLiteral("折线图表"), QStringLiteral("区域图表"), QStringLiteral("点型图表")};
}

// Builds widgets, layout, signals and tab order only; the stored values and the name lists are
// loaded by FormCreate.
TfrmStatBase::TfrmStatBase(const TStatWindowSpec &spec, QWidget *parent)
    : QWidget(parent, Qt::Window), m_spec(spec)
{
    using BaseDataWindow::NamedButton;
    setObjectName(spec.objectName);
    setWindowTitle(spec.caption);

    grpCondition = new QGroupBox(QStringLiteral("统计条件"), this);
    grpCondition->setObjectName(QStringLiteral("grpCondition"));
    chkDeliveryDate =
        conditionBox(grpCondition, QStringLiteral("chkDeliveryDate"), QStringLiteral("送货日期"));
    dateBegin = dateBox(grpCondition, spec.beginName);
    lbl2 = new QLabel(QStringLiteral("至"), grpCondition);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    dateEnd = dateBox(grpCondition, spec.endName);
    lbl2->setBuddy(dateEnd);
    chkDeliveryNO = conditionBox(grpCondition, QStringLiteral("chkDeliveryNO"), QStringLiteral("送货单号"));
    edtDeliveryNO = new QLineEdit(grpCondition);
    edtDeliveryNO->setObjectName(QStringLiteral("edtDeliveryNO"));
    chkCustomerName =
        conditionBox(grpCondition, QStringLiteral("chkCustomerName"), QStringLiteral("客户名称"));
    customerBox = listBox(grpCondition, spec.customerName);
    imgRefreshCustomerName = RefreshPicture(grpCondition, QStringLiteral("imgRefreshCustomerName"));
    chkCreateRealName =
        conditionBox(grpCondition, QStringLiteral("chkCreateRealName"), QStringLiteral("经手人"));
    makerBox = listBox(grpCondition, spec.makerName);
    imgRefreshCreateRealName = RefreshPicture(grpCondition, QStringLiteral("imgRefreshCreateRealName"));
    styleBox = listBox(grpCondition, spec.styleName);
    styleBox->addItems(showStyles());
    TranslateItemsOf(styleBox); // chosen by position; the words follow the language
    styleBox->setCurrentIndex(0);
    styleBox->setMinimumContentsLength(8);
    lbl1 = new QLabel(QStringLiteral("显示方式"), grpCondition);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setBuddy(styleBox);
    btnExportExcel = NamedButton(grpCondition, QStringLiteral("btnExportExcel"), QStringLiteral("导出Excel"));
    btnStat = NamedButton(grpCondition, QStringLiteral("btnStat"), QStringLiteral("统计"));
    QFont bold = btnStat->font();
    bold.setBold(true);
    btnStat->setFont(bold);
    btnStat->setDefault(true);
    SetEnterButton(this, btnStat);
    // The check boxes name their fields for screen readers.
    dateBegin->setAccessibleName(chkDeliveryDate->text());
    edtDeliveryNO->setAccessibleName(chkDeliveryNO->text());
    customerBox->setAccessibleName(chkCustomerName->text());
    makerBox->setAccessibleName(chkCreateRealName->text());

    auto *grid = new QGridLayout(grpCondition);
    grid->addWidget(chkDeliveryDate, 0, 0);
    auto *dates = new QHBoxLayout;
    dates->addWidget(dateBegin, 1);
    dates->addWidget(lbl2);
    dates->addWidget(dateEnd, 1);
    grid->addLayout(dates, 0, 1);
    grid->addWidget(chkDeliveryNO, 0, 2);
    grid->addWidget(edtDeliveryNO, 0, 3);
    grid->addWidget(lbl1, 0, 4);
    grid->addWidget(styleBox, 0, 5);
    grid->addWidget(chkCustomerName, 1, 0);
    auto *customers = new QHBoxLayout;
    customers->addWidget(customerBox, 1);
    customers->addWidget(imgRefreshCustomerName);
    grid->addLayout(customers, 1, 1);
    grid->addWidget(chkCreateRealName, 1, 2);
    auto *makers = new QHBoxLayout;
    makers->addWidget(makerBox, 1);
    makers->addWidget(imgRefreshCreateRealName);
    grid->addLayout(makers, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnExportExcel);
    buttons->addWidget(btnStat);
    grid->addLayout(buttons, 1, 4, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The group keeps its height when the window grows, so all extra space goes to the result.
    grpCondition->setFixedHeight(116);

    gbResult = new QGroupBox(QStringLiteral("统计结果"), this);
    gbResult->setObjectName(QStringLiteral("gbResult"));
    // Three pages, one shown at a time: the grid, the chart, or the text of a failed read.
    resultPlace = new QStackedWidget(this);
    resultPlace->setObjectName(QStringLiteral("resultPlace"));
    m_model = new TStatModel(spec.kind, this);
    resultGrid = new QTableView(resultPlace);
    resultGrid->setObjectName(spec.gridName);
    resultGrid->setModel(m_model);
    resultGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    resultGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultGrid->setWordWrap(false);
    resultGrid->verticalHeader()->setVisible(false);
    resultGrid->verticalHeader()->setDefaultSectionSize(30);
    resultGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    resultGrid->horizontalHeader()->setHighlightSections(false);
    // Columns beyond the list keep the view's default width.
    const QList<int> widths = TStatModel::widthsOf(spec.kind);
    for (int c = 0; c < widths.size(); ++c)
        resultGrid->setColumnWidth(c, widths[c]);
    dbcht1 = new QChartView(resultPlace);
    dbcht1->setObjectName(QStringLiteral("dbcht1"));
    dbcht1->setRenderHint(QPainter::Antialiasing);
    lblResultMsg = new QLabel(resultPlace);
    lblResultMsg->setObjectName(QStringLiteral("lblResultMsg"));
    lblResultMsg->setAlignment(Qt::AlignCenter);
    lblResultMsg->setWordWrap(true);
    lblResultMsg->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultPlace->addWidget(resultGrid);
    resultPlace->addWidget(dbcht1);
    resultPlace->addWidget(lblResultMsg);
    resultPlace->setCurrentWidget(resultGrid); // the chart is hidden at first

    connect(chkDeliveryDate, &QCheckBox::clicked, this, &TfrmStatBase::chkDeliveryDateClick);
    connect(chkDeliveryNO, &QCheckBox::clicked, this, &TfrmStatBase::chkDeliveryNOClick);
    connect(chkCustomerName, &QCheckBox::clicked, this, &TfrmStatBase::chkCustomerNameClick);
    connect(chkCreateRealName, &QCheckBox::clicked, this, &TfrmStatBase::chkCreateRealNameClick);
    connect(imgRefreshCustomerName, &QToolButton::clicked, this, &TfrmStatBase::imgRefreshCustomerNameClick);
    connect(imgRefreshCreateRealName, &QToolButton::clicked, this,
            &TfrmStatBase::imgRefreshCreateRealNameClick);
    // activated fires only on a choice by the user, not on setCurrentIndex, which is why
    // FormCreate can set the stored style without writing it back or redrawing.
    connect(styleBox, &QComboBox::activated, this, [this] { ShowStyleChange(); });
    connect(btnStat, &QPushButton::clicked, this, &TfrmStatBase::btnStatClick);
    connect(btnExportExcel, &QPushButton::clicked, this, &TfrmStatBase::btnExportExcelClick);

    // Tab order: the first row of conditions, then the second, then the result.
    const QList<QWidget *> order = {chkDeliveryDate,   dateBegin, dateEnd,         chkDeliveryNO,
                                    edtDeliveryNO,     styleBox,  chkCustomerName, customerBox,
                                    chkCreateRealName, makerBox,  btnExportExcel,  btnStat,
                                    resultGrid};
    // Chains each widget to the next, so the list order is the Tab order.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    resize(spec.clientSize);
}

// Must run once after the constructor; it reads the settings, so the stored state shows before the
// user touches anything.
void TfrmStatBase::FormCreate()
{
    // Set without the change handler: loading is no choice of the user.
    const int style = IniReadInteger(kSection, kShowStyle, 0);
    // A stored position outside the list falls back to the grid: 7 with six styles gives 0, as
    // does -1.
    styleBox->setCurrentIndex(style >= 0 && style < styleBox->count() ? style : 0);
    const QDate today = Clock::today();
    // The default range runs from the first of the current month to today, both days included.
    dateBegin->setDate(QDate(today.year(), today.month(), 1));
    dateEnd->setDate(today);
    chkDeliveryDate->setChecked(IniReadBool(kSection, kDate, true));
    chkDeliveryNO->setChecked(IniReadBool(kSection, kNumber, true));
    chkCustomerName->setChecked(IniReadBool(kSection, kCustomer, true));
    chkCreateRealName->setChecked(IniReadBool(kSection, kMaker, true));
    // A disabled field marks a condition that will be left out, matching the unchecked box.
    dateBegin->setEnabled(chkDeliveryDate->isChecked());
    dateEnd->setEnabled(chkDeliveryDate->isChecked());
    edtDeliveryNO->setEnabled(chkDeliveryNO->isChecked());
    customerBox->setEnabled(chkCustomerName->isChecked());
    makerBox->setEnabled(chkCreateRealName->isChecked());
    // The lists are filled after the boxes are set up, and refilled only by the refresh buttons.
    BindCustomerNameCombo(customerBox);
    BindRealNameCombo(makerBox);
    ApplyLanguage(this);
}

// Runs on clicked, which fires only for the user's click, so the stored value is always the user's
// choice; the three handlers below follow the same pattern for their fields.
void TfrmStatBase::chkDeliveryDateClick()
{
    dateBegin->setEnabled(chkDeliveryDate->isChecked());
    dateEnd->setEnabled(chkDeliveryDate->isChecked());
    IniWriteBool(kSection, kDate, chkDeliveryDate->isChecked());
}

void TfrmStatBase::chkDeliveryNOClick()
{
    edtDeliveryNO->setEnabled(chkDeliveryNO->isChecked());
    IniWriteBool(kSection, kNumber, chkDeliveryNO->isChecked());
}

void TfrmStatBase::chkCustomerNameClick()
{
    customerBox->setEnabled(chkCustomerName->isChecked());
    IniWriteBool(kSection, kCustomer, chkCustomerName->isChecked());
}

void TfrmStatBase::chkCreateRealNameClick()
{
    makerBox->setEnabled(chkCreateRealName->isChecked());
    IniWriteBool(kSection, kMaker, chkCreateRealName->isChecked());
}

// Rereads the names, so ones added since the window opened can be chosen.
void TfrmStatBase::imgRefreshCustomerNameClick()
{
    BindCustomerNameCombo(customerBox);
}

void TfrmStatBase::imgRefreshCreateRealNameClick()
{
    BindRealNameCombo(makerBox);
}

// Stores the position, offers export only on the grid (position 0), and redraws from the result
// already read without running the statement again.
void TfrmStatBase::ShowStyleChange()
{
    IniWriteInteger(kSection, kShowStyle, styleBox->currentIndex());
    btnExportExcel->setEnabled(styleBox->currentIndex() == 0);
    showResult();
}

// Takes every field even when its box is unchecked; the use flags alone decide whether a value
// counts.
TStatConditions TfrmStatBase::conditions() const
{
    TStatConditions c;
    c.useDate = chkDeliveryDate->isChecked();
    c.begin = dateBegin->date();
    c.end = dateEnd->date();
    c.useNumber = chkDeliveryNO->isChecked();
    c.number = edtDeliveryNO->text();
    c.useCustomer = chkCustomerName->isChecked();
    // No chosen item gives an empty name, which the conditions treat as no condition.
    c.customer = customerBox->currentIndex() >= 0 ? customerBox->currentText() : QString();
    c.useMaker = chkCreateRealName->isChecked();
    c.maker = makerBox->currentIndex() >= 0 ? makerBox->currentText() : QString();
    return c;
}

// Order matters: check first, so bad conditions never reach the database; clear m_failure only
// after a run succeeds, so showResult can leave the message page.
void TfrmStatBase::btnStatClick()
{
    const TStatConditions c = conditions();
    const QString problem = CheckStatConditions(c);
    if (!problem.isEmpty()) {
        MsgHint(problem);
        return;
    }
    if (!m_model->run(c)) {
        showReadFailure();
        return;
    }
    m_failure.clear();
    resultChanged();
    showResult();
}

// A result that could not be read is said, never shown as an empty one: the
// reason takes the result's place, and a box says it unless the store has
// just shown its own report of the refused statement.
void TfrmStatBase::showReadFailure()
{
    // The read state is taken from the model before it is cleared.
    const TStatRead read = m_model->lastRead();
    m_failure = StatReadFailureText(read);
    m_model->clear();
    resultChanged();
    lblResultMsg->setText(m_failure);
    resultPlace->setCurrentWidget(lblResultMsg);
    if (read == TStatRead::Unreachable)
        MsgError(m_failure);
}

// The grid for "数值显示" or before any run; otherwise the chart of the result.
void TfrmStatBase::showResult()
{
    // A failure stays in front whatever style is chosen until a run succeeds.
    if (!m_failure.isEmpty()) {
        resultPlace->setCurrentWidget(lblResultMsg);
        return;
    }
    const int style = styleBox->currentIndex();
    // The grid also shows for a negative position and before the first run, when there is nothing
    // to draw.
    if (style <= 0 || !m_model->hasResult()) {
        resultPlace->setCurrentWidget(resultGrid);
        return;
    }
    // Lines and areas show the course over time; the others compare notes or products.
    const auto chartStyle = static_cast<TStatChartStyle>(style);
    const bool overTime = chartStyle == TStatChartStyle::Line || chartStyle == TStatChartStyle::Area;
    // Both may read more rows from the database; nothing back means that read failed and is shown
    // as a failure, never as an empty chart.
    const std::optional<QList<TStatChartPoint>> points =
        overTime ? m_model->datePoints() : m_model->chartPoints();
    if (!points) {
        showReadFailure();
        return;
    }
    // The view gives up the previous chart without deleting it, so it is deleted here once the new
    // chart is in place.
    QChart *old = dbcht1->chart();
    dbcht1->setChart(MakeStatChart(chartStyle, *points));
    delete old;
    resultPlace->setCurrentWidget(dbcht1);
}

QString TfrmStatBase::proposedExportName() const
{
    return ProposedExportName(windowTitle());
}

// Writes the grid as the user sees it; runs only on the grid style, as the button is disabled
// otherwise.
void TfrmStatBase::btnExportExcelClick()
{
    if (!m_failure.isEmpty()) {
        MsgError(m_failure); // nothing was read, so nothing is written
        return;
    }
    // All rows or none: a row that cannot be read would be written empty.
    if (!m_model->readAllRows()) {
        showReadFailure();
        return;
    }
    // The proposed file goes in the user's documents folder, named after the window title with
    // ".xlsx".
    const QString proposed = proposedExportName();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = Prompts().saveFileName(btnExportExcel->text(), QDir(folder).filePath(proposed + ".xlsx"),
                                          QStringLiteral("Excel文件 (*.xlsx)"));
    // An empty path means the dialog was cancelled; a name of only spaces also stops here.
    if (path.trimmed().isEmpty() || QFileInfo(path).fileName().trimmed().isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        // The dialog asked about the name as typed; the name with its extension
        // may be another file.
        path += QStringLiteral(".xlsx");
        // Asks only when the extension was added, since the dialog has already asked about the
        // name as typed.
        if (QFileInfo::exists(path) &&
            !MsgConfirm(QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QFileInfo(path).fileName())))
            return;
    }
    // Widths come from the view, so columns the user resized are written at their new size.
    QList<int> widths;
    for (int c = 0; c < m_model->columnCount(); ++c)
        widths << resultGrid->columnWidth(c);
    QString error;
    // On failure the writer's own message is shown and no success is reported.
    if (!ExportGridToXlsx(*m_model, widths, path, &error)) {
        MsgError(error);
        return;
    }
    MsgDone(QStringLiteral("导出成功！"));
}

// Keys the shared window handler does not take go on to QWidget's default handling.
void TfrmStatBase::keyPressEvent(QKeyEvent *event)
{
    if (!BaseDataWindow::HandleWindowKey(this, event))
        QWidget::keyPressEvent(event);
}
