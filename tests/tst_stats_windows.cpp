/*
 * Drives the note statistics window (TfrmStatDelivery) and the sales statistics window
 * (TfrmStatSale) through their widgets, which it finds by object name, and checks what each one
 * shows, stores and says. Each test creates its own TTestEnv and then fixes the clock with
 * fixToday before any window is built, because the default date range it checks is 1 to 5 March
 * 2024. It seeds notes with addMarchNotes or addNote, clicks btnStat, and then inspects the grid
 * model, the chart in dbcht1, the page shown by resultPlace, the Main settings keys and the
 * prompts recorded in env.prompts. Data slots give each check one row per window, and namesOf
 * supplies the control names that differ between the two.
 */
#include "StatFixture.h"
#include "TestEnv.h"
#include "WidgetLookup.h"
#include "XlsxReadBack.h"

#include "config/Clock.h"
#include "config/IniHelper.h"
#include "config/LanguageHelper.h"
#include "stats/StatQuery.h"
#include "stats/ufrmStatDelivery.h"
#include "stats/ufrmStatSale.h"
#include "store/ServerSettings.h"
#include "widgets/WindowRegistry.h"

#include <QAbstractSeries>
#include <QApplication>
#include <QAreaSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QValueAxis>
#include <QtTest>

#include <memory>

using StatFixture::addNote;

namespace {

// The returned pointer owns the window, so it is deleted when the pointer goes out of scope. A
// true argument gives the note window and false gives the sales window.
std::unique_ptr<TfrmStatBase> makeWindow(bool delivery)
{
    if (delivery)
        return std::make_unique<TfrmStatDelivery>();
    return std::make_unique<TfrmStatSale>();
}

// The names of the controls that differ between the two windows.
struct TStatNames
{
    // These are object names in the same order as the names column of windowsAsCreated_data: begin
    // date, end date, customer box, maker box, style box, result grid.
    const char *begin, *end, *customers, *makers, *style, *grid;
};

TStatNames namesOf(bool delivery)
{
    // The names are used exactly as written, spelling included, because findChild matches object
    // names character for character.
    if (delivery)
        return {"edtBegein", "edtEnd", "cbbCustomerName", "cbbCreateRealName", "cbbShowStyle", "sgMain"};
    return {"deBegein", "deEnd", "cbCustomerName", "cbCreateRealName", "cbShowStyle", "sg1"};
}

// The user picks a display style from the box.
void pickStyle(QComboBox *box, int index)
{
    // setCurrentIndex does not emit activated, and Qt emits that signal only on user interaction.
    // The explicit emit is what makes the window react as if the user had picked the style.
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

void clickRow(QTableView *grid, int row)
{
    // The row is scrolled into view first, because visualRect returns an invalid rectangle for a
    // cell that is off screen. A failed QVERIFY here only leaves this helper, but it still marks
    // the test as failed.
    grid->scrollTo(grid->model()->index(row, 0));
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    QVERIFY(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

QStringList column(const QAbstractItemModel *model, int c)
{
    // Collects the display text of column c in every row. An empty model gives an empty list,
    // which compares equal to QStringList().
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, c).data().toString();
    return texts;
}

void fixToday()
{
    // Pins today to 5 March 2024 at 10:00. A window created afterwards defaults its dates to 1 to
    // 5 March.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
}

// Notes of March 2024 and one of February; customers and makers in the lists.
void addMarchNotes()
{
    // F1 falls in February, outside the default range, so a run with default conditions lists only
    // M1 and M2. M2 is stamped 23:59:59 on 5 March and is still counted, so the end date covers
    // the whole day.
    QVERIFY(StatFixture::addCustomer("甲公司"));
    QVERIFY(StatFixture::addCustomer("乙公司"));
    QVERIFY(StatFixture::addUser("zhang", "张三"));
    // Amounts are stored in hundredths and shown in whole units, so 1000 reads as 10.00 and 2550
    // as 25.50. In the sales window, the screws from M1 and M2 add up to 1000 + 2000 = 3000, shown
    // as 30.00. The sixth field of a line sets its place in the detail grid, and the last field,
    // r1, shows in column 7 there.
    QVERIFY(addNote("M1", "2024-03-01 00:00:00", 1000, "甲公司", "张三",
                    {{"螺丝", "个", 1000, 100, 1000, 1, "r1"}}));
    QVERIFY(addNote("M2", "2024-03-05 23:59:59", 2550, "乙公司", "张三",
                    {{"垫片", "盒", 100, 550, 550, 2}, {"螺丝", "个", 2000, 100, 2000, 1}}));
    // F1 has no lines, so it adds to note totals but never to product rows in the sales window.
    QVERIFY(addNote("F1", "2024-02-29 12:00:00", 9900, "甲公司", "管理员"));
}

// The y values of a series, in the order of x.
QList<double> valuesOf(const QXYSeries *series)
{
    // Starts below any real x so that the first point always passes the ordering check.
    QList<double> values;
    double lastX = -1e300;
    for (const QPointF &p : series->points()) {
        // Points out of x order give an empty list, so a comparison against expected values fails
        // instead of matching by chance.
        if (p.x() <= lastX)
            return {}; // not in order
        lastX = p.x();
        values << p.y();
    }
    return values;
}

} // namespace

// Every slot builds its own TTestEnv before it touches windows, settings or the database. Slots
// ending in _data only supply rows for the slot of the same name.
class TestStatsWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void windowsAsCreated_data()
    {
        QTest::addColumn<bool>("delivery");
        QTest::addColumn<QStringList>("names"); // begin, end, customer, maker, style, grid
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("caption");
        // Each row holds the window kind, the six control names, the expected grid headers taken
        // from TStatModel::headersOf, and the window title.
        QTest::newRow("notes") << true << QStringList{"edtBegein",         "edtEnd",       "cbbCustomerName",
                                                      "cbbCreateRealName", "cbbShowStyle", "sgMain"}
                               << TStatModel::headersOf(TStatKind::Notes) << "单据统计";
        QTest::newRow("sales") << false << QStringList{"deBegein",         "deEnd",       "cbCustomerName",
                                                       "cbCreateRealName", "cbShowStyle", "sg1"}
                               << TStatModel::headersOf(TStatKind::Sales) << "销量统计";
    }
    // With none of the five keys in the settings: every condition checked and
    // enabled, this month up to today, both name boxes filled with none chosen.
    void windowsAsCreated()
    {
        QFETCH(bool, delivery);
        QFETCH(QStringList, names);
        QFETCH(QStringList, headers);
        QFETCH(QString, caption);
        // The environment must exist before the clock is fixed and notes are added, because those
        // steps work on the settings and database it provides.
        TTestEnv env;
        fixToday();
        addMarchNotes();
        auto window = makeWindow(delivery);
        QCOMPARE(window->windowTitle(), caption);
        auto *begin = window->findChild<QDateEdit *>(names[0]);
        auto *end = window->findChild<QDateEdit *>(names[1]);
        auto *customers = window->findChild<QComboBox *>(names[2]);
        auto *makers = window->findChild<QComboBox *>(names[3]);
        auto *style = window->findChild<QComboBox *>(names[4]);
        auto *grid = window->findChild<QTableView *>(names[5]);
        QVERIFY(begin && end && customers && makers && style && grid);
        auto *edtDeliveryNO = Child<QLineEdit>(window.get(), "edtDeliveryNO");
        auto *btnExportExcel = Child<QPushButton>(window.get(), "btnExportExcel");
        auto *btnStat = Child<QPushButton>(window.get(), "btnStat");
        auto *resultPlace = Child<QStackedWidget>(window.get(), "resultPlace");
        // These dates come from the fixed clock, running from the first of the month to today.
        QCOMPARE(begin->date(), QDate(2024, 3, 1));
        QCOMPARE(end->date(), QDate(2024, 3, 5));
        // With no stored keys, each condition defaults to checked, and every input it governs is
        // enabled below.
        for (const char *box : {"chkDeliveryDate", "chkDeliveryNO", "chkCustomerName", "chkCreateRealName"})
            QVERIFY2(window->findChild<QCheckBox *>(box)->isChecked(), box);
        for (QWidget *input : QList<QWidget *>{begin, end, customers, makers, edtDeliveryNO})
            QVERIFY(input->isEnabled());
        // Both added customers are listed, and index -1 means none is chosen, so the run applies
        // no customer filter.
        QCOMPARE(customers->count(), 2);
        QCOMPARE(customers->currentIndex(), -1);
        // Only membership is checked here, because the maker list is filled from the users and the
        // count is not fixed by this test.
        QVERIFY(makers->findText("张三") >= 0);
        QCOMPARE(makers->currentIndex(), -1);
        QCOMPARE(style->currentIndex(), 0);
        // Index 0 is the grid and indices 1 to 5 are chart styles, as styleSwitchesExportAndChart
        // relies on.
        QCOMPARE(style->count(), 6);
        QCOMPARE(style->itemText(5), QString("点型图表"));
        QVERIFY(btnExportExcel->isEnabled());
        QVERIFY(btnStat->isDefault());
        // The grid is empty until the first run.
        QCOMPARE(column(grid->model(), 0), QStringList());
        for (int c = 0; c < headers.size(); ++c)
            QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        // The sales' price is the amount over the quantity, and says so.
        if (!delivery)
            QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QString("平均单价"));
        QCOMPARE(resultPlace->currentWidget(), grid);
        QVERIFY(window->findChild<QChartView *>("dbcht1"));
        QVERIFY(window->findChild<QToolButton *>("imgRefreshCustomerName"));
        QVERIFY(window->findChild<QToolButton *>("imgRefreshCreateRealName"));

        // Enter in the number box runs the statistics of this month.
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        edtDeliveryNO->setFocus();
        QTest::keyClick(edtDeliveryNO, Qt::Key_Return);
        // Both windows give three rows. For notes these are M1, M2 and the total row; for sales
        // they are the two products and the total row. F1 is left out by the date range.
        QCOMPARE(grid->model()->rowCount(), delivery ? 3 : 3); // two notes or two products, and the total
        QCOMPARE(grid->model()->index(2, 0).data().toString(), QString("合计"));
        // Escape closes the window.
        QTest::keyClick(edtDeliveryNO, Qt::Key_Escape);
        // Escape hides the window, so isVisible turns false while the object still exists.
        QVERIFY(!window->isVisible());
    }

    // A change in either window is where the other starts when it is created later.
    void settingsShared_data()
    {
        QTest::addColumn<bool>("deliveryFirst");
        QTest::newRow("notes window first") << true;
        QTest::newRow("sales window first") << false;
    }
    void settingsShared()
    {
        // Each row creates one window, changes conditions in it, and then checks that a window of
        // the other kind starts from those changes.
        QFETCH(bool, deliveryFirst);
        TTestEnv env;
        {
            // The inner scope deletes the first window before the second one is created.
            auto first = makeWindow(deliveryFirst);
            const TStatNames names = namesOf(deliveryFirst);
            // Both boxes start checked, so one click unchecks each of them and disables the input
            // it governs.
            Child<QCheckBox>(first.get(), "chkDeliveryNO")->click();
            Child<QCheckBox>(first.get(), "chkCreateRealName")->click();
            QVERIFY(!Child<QLineEdit>(first.get(), "edtDeliveryNO")->isEnabled());
            QVERIFY(!Child<QComboBox>(first.get(), names.makers)->isEnabled());
            // A chart style disables export as soon as it is picked.
            pickStyle(Child<QComboBox>(first.get(), names.style), 2);
            QVERIFY(!Child<QPushButton>(first.get(), "btnExportExcel")->isEnabled());
        }
        // Checkbox states are stored as the strings 0 and 1 under Main, and the style as an
        // integer index. The default ? and -1 would show that a key is missing.
        QCOMPARE(IniReadString("Main", "StatDeliveryNO", "?"), QString("0"));
        QCOMPARE(IniReadString("Main", "StatCreateRealName", "?"), QString("0"));
        QCOMPARE(IniReadInteger("Main", "StatShowStyle", -1), 2);
        // The other window kind reads the same keys, so its state comes from what the first one
        // wrote.
        auto second = makeWindow(!deliveryFirst);
        const TStatNames names = namesOf(!deliveryFirst);
        auto *chkDeliveryNO = Child<QCheckBox>(second.get(), "chkDeliveryNO");
        auto *edtDeliveryNO = Child<QLineEdit>(second.get(), "edtDeliveryNO");
        auto *chkCreateRealName = Child<QCheckBox>(second.get(), "chkCreateRealName");
        auto *makerBox = Child<QComboBox>(second.get(), names.makers);
        auto *chkDeliveryDate = Child<QCheckBox>(second.get(), "chkDeliveryDate");
        auto *chkCustomerName = Child<QCheckBox>(second.get(), "chkCustomerName");
        auto *customerBox = Child<QComboBox>(second.get(), names.customers);
        auto *styleBox = Child<QComboBox>(second.get(), names.style);
        auto *btnExportExcel = Child<QPushButton>(second.get(), "btnExportExcel");
        QVERIFY(!chkDeliveryNO->isChecked());
        QVERIFY(!edtDeliveryNO->isEnabled());
        QVERIFY(!chkCreateRealName->isChecked());
        QVERIFY(!makerBox->isEnabled());
        QVERIFY(chkDeliveryDate->isChecked());
        QVERIFY(chkCustomerName->isChecked());
        QVERIFY(customerBox->isEnabled());
        QCOMPARE(styleBox->currentIndex(), 2);
        // A restored chart style leaves the export button as it is until the user picks one.
        QVERIFY(btnExportExcel->isEnabled());
        chkCreateRealName->click();
        // A click writes its key at once, without waiting for the window to close.
        QCOMPARE(IniReadString("Main", "StatCreateRealName", "?"), QString("1"));
        QVERIFY(makerBox->isEnabled());
    }

    void styleSwitchesExportAndChart_data()
    {
        QTest::addColumn<bool>("delivery");
        QTest::newRow("notes") << true;
        QTest::newRow("sales") << false;
    }
    void styleSwitchesExportAndChart()
    {
        QFETCH(bool, delivery);
        TTestEnv env;
        fixToday();
        addMarchNotes();
        auto window = makeWindow(delivery);
        const TStatNames names = namesOf(delivery);
        auto *btnStat = Child<QPushButton>(window.get(), "btnStat");
        auto *styleBox = Child<QComboBox>(window.get(), names.style);
        auto *btnExportExcel = Child<QPushButton>(window.get(), "btnExportExcel");
        auto *resultPlace = Child<QStackedWidget>(window.get(), "resultPlace");
        auto *dbcht1 = Child<QChartView>(window.get(), "dbcht1");
        auto *resultGrid = Child<QTableView>(window.get(), names.grid);
        auto *edtDeliveryNO = Child<QLineEdit>(window.get(), "edtDeliveryNO");
        // A run happens before any style is picked, so every chart below has two rows to draw.
        btnStat->click();
        // Each chart style, 1 to 5, switches the page to dbcht1 and disables export.
        for (int style = 1; style <= 5; ++style) {
            pickStyle(styleBox, style);
            QVERIFY(!btnExportExcel->isEnabled());
            QCOMPARE(resultPlace->currentWidget(), dbcht1);
            QChart *chart = dbcht1->chart();
            QCOMPARE(chart->series().size(), 1);
            // Every style draws a single series named TotalMoney and leaves the title empty when
            // there is nothing to warn about.
            QCOMPARE(chart->series().first()->name(), QString("TotalMoney"));
            QVERIFY(chart->title().isEmpty());
            if (style == 1) { // one bar per row, each in its own colour
                auto *bars = qobject_cast<QStackedBarSeries *>(chart->series().first());
                QVERIFY(bars);
                QCOMPARE(bars->count(), 2);
                QVERIFY(bars->barSets()[0]->color() != bars->barSets()[1]->color());
                // Bars are ordered largest first. For notes M2 comes first at 25.5; for sales the
                // screws come first at 30.0 against 5.5 for the washers.
                QCOMPARE(bars->barSets()[0]->at(0), delivery ? 25.5 : 30.0); // the largest first
            }
            if (style == 2)
                QCOMPARE(qobject_cast<QPieSeries *>(chart->series().first())->count(), 2);
        }
        // Going back to index 0 restores the grid and export, and stores the index.
        pickStyle(styleBox, 0);
        QVERIFY(btnExportExcel->isEnabled());
        QCOMPARE(resultPlace->currentWidget(), resultGrid);
        QCOMPARE(IniReadInteger("Main", "StatShowStyle", -1), 0);

        // A chart style chosen before the run: the run draws the chart.
        pickStyle(styleBox, 3);
        btnStat->click();
        QCOMPARE(resultPlace->currentWidget(), dbcht1);

        // Nothing found: every style draws an empty chart.
        edtDeliveryNO->setText("no such number");
        btnStat->click();
        for (int style = 1; style <= 5; ++style) {
            pickStyle(styleBox, style);
            QCOMPARE(resultPlace->currentWidget(), dbcht1);
        }
        QVERIFY(env.prompts.shown.isEmpty());
    }

    // A return (a negative amount) stands by name below the axis; the pie is
    // not drawn over one; lines and areas run by date from 0.
    void chartsShowReturnsAndDates_data()
    {
        QTest::addColumn<bool>("delivery");
        QTest::addColumn<QString>("returned"); // the return's label
        QTest::newRow("notes") << true << "R1";
        QTest::newRow("sales") << false << "轴承（个）";
    }
    void chartsShowReturnsAndDates()
    {
        QFETCH(bool, delivery);
        QFETCH(QString, returned);
        TTestEnv env;
        fixToday();
        addMarchNotes();
        // R1 on 4 March is a return: a negative amount of -4500 over one line of -300 items.
        QVERIFY(addNote("R1", "2024-03-04 09:00:00", -4500, "甲公司", "张三",
                        {{"轴承", "个", -300, 1500, -4500, 1}}));
        auto window = makeWindow(delivery);
        const TStatNames names = namesOf(delivery);
        auto *styleBox = Child<QComboBox>(window.get(), names.style);
        auto *dbcht1 = Child<QChartView>(window.get(), "dbcht1");
        Child<QPushButton>(window.get(), "btnStat")->click();

        // Sorted by amount, the return is smallest and comes last. The notes' labels are note
        // numbers, and the sales' labels are product names with their units.
        pickStyle(styleBox, 1);
        auto *bars = qobject_cast<QStackedBarSeries *>(dbcht1->chart()->series().first());
        QVERIFY(bars);
        QStringList labels;
        for (const QBarSet *set : bars->barSets())
            labels << set->label();
        QCOMPARE(labels.size(), 3);
        QCOMPARE(labels.last(), returned);
        // Each row has its own bar set with its value at its own category index, so the third set
        // holds -45.0 at index 2.
        QCOMPARE(bars->barSets().last()->at(2), -45.0);
        auto *y = qobject_cast<QValueAxis *>(dbcht1->chart()->axes(Qt::Vertical).first());
        // The value axis reaches below zero so that the return is drawn, and up to the largest bar
        // at 25.5.
        QVERIFY(y && y->min() <= -45.0 && y->max() >= 25.5);

        pickStyle(styleBox, 2); // no pie over a return, and the chart says why
        QCOMPARE(qobject_cast<QPieSeries *>(dbcht1->chart()->series().first())->count(), 0);
        QVERIFY(dbcht1->chart()->title().contains("负数"));

        // 1 to 5 March, day by day: both windows total the same lines.
        const QList<double> byDay = {10.0, 0.0, 0.0, -45.0, 25.5};
        pickStyle(styleBox, 3);
        auto *line = qobject_cast<QLineSeries *>(dbcht1->chart()->series().first());
        QVERIFY(line);
        QCOMPARE(valuesOf(line), byDay);
        auto *x = qobject_cast<QCategoryAxis *>(dbcht1->chart()->axes(Qt::Horizontal).first());
        QVERIFY(x);
        // The category axis labels run from the begin date to the end date, one per day.
        QCOMPARE(x->categoriesLabels().first(), QString("2024-03-01"));
        QCOMPARE(x->categoriesLabels().last(), QString("2024-03-05"));

        pickStyle(styleBox, 4);
        auto *area = qobject_cast<QAreaSeries *>(dbcht1->chart()->series().first());
        QVERIFY(area && area->lowerSeries());
        QCOMPARE(valuesOf(area->upperSeries()), byDay);
        // The area is filled from a lower series that is zero on each of the five days.
        QCOMPARE(valuesOf(area->lowerSeries()), QList<double>(5, 0.0));
        QVERIFY(env.prompts.shown.isEmpty());
    }

    // A database that cannot be read is said, in the words a save uses, and
    // takes the place of the result: never an empty grid that reads as "no
    // notes". Export and charts say it too.
    void unreadableDatabaseIsSaid_data()
    {
        QTest::addColumn<bool>("delivery");
        QTest::newRow("notes") << true;
        QTest::newRow("sales") << false;
    }
    void unreadableDatabaseIsSaid()
    {
        QFETCH(bool, delivery);
        TTestEnv env;
        fixToday();
        addMarchNotes();
        auto window = makeWindow(delivery);
        const TStatNames names = namesOf(delivery);
        auto *btnStat = Child<QPushButton>(window.get(), "btnStat");
        auto *btnExportExcel = Child<QPushButton>(window.get(), "btnExportExcel");
        auto *resultPlace = Child<QStackedWidget>(window.get(), "resultPlace");
        auto *grid = Child<QTableView>(window.get(), names.grid);
        auto *lblResultMsg = Child<QLabel>(window.get(), "lblResultMsg");
        auto *styleBox = Child<QComboBox>(window.get(), names.style);
        // The database is closed before the first run, so the run itself hits the failure.
        CloseDatabase();
        // The expected text depends on whether the store runs against a server or a local file.
        const QString said = StatUnreachableText();
        QVERIFY2(said.contains(ServerModeEnabled() ? QString("无法连接数据库服务器")
                                                   : QString("无法读取数据库文件")),
                 qPrintable(said));

        btnStat->click();
        // Exactly one prompt is raised, with the same text and as an error.
        QCOMPARE(env.prompts.texts(), QStringList{said});
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Error);
        // The message label takes the result's place, and the grid is emptied, not left with old
        // rows.
        QCOMPARE(resultPlace->currentWidget(), lblResultMsg);
        QCOMPARE(lblResultMsg->text(), said);
        QCOMPARE(grid->model()->rowCount(), 0);
        // Changing the style brings up neither a chart nor the grid while the failure stands.
        pickStyle(styleBox, 1); // no empty chart either
        QCOMPARE(resultPlace->currentWidget(), lblResultMsg);
        pickStyle(styleBox, 0);
        QCOMPARE(resultPlace->currentWidget(), lblResultMsg);

        // Nothing to export: no file is asked for or written.
        env.prompts.clear();
        const QString path = env.home() + "/out.xlsx";
        env.prompts.fileAnswers.enqueue(path);
        btnExportExcel->click();
        QCOMPARE(env.prompts.texts(), QStringList{said});
        QVERIFY(!QFileInfo::exists(path));

        // The database back: the next run shows the result.
        QVERIFY(OpenDatabase());
        env.prompts.clear();
        btnStat->click();
        QCOMPARE(resultPlace->currentWidget(), grid);
        QCOMPARE(grid->model()->rowCount(), 3);

        // Lost after the run: the chart over the dates reads again, and says it.
        CloseDatabase();
        pickStyle(styleBox, 3);
        QCOMPARE(env.prompts.texts(), QStringList{said});
        QCOMPARE(resultPlace->currentWidget(), lblResultMsg);
        QCOMPARE(grid->model()->rowCount(), 0);
    }

    // A statement the database refuses: the store's own report, once, and the
    // result's place says the statistics failed.
    void refusedStatementIsReportedOnce_data()
    {
        QTest::addColumn<bool>("delivery");
        QTest::addColumn<QString>("table");
        // Each window reads a different table, so renaming that table makes the window's statement
        // fail while the connection stays open.
        QTest::newRow("notes") << true << "tb_DeliveryMain";
        QTest::newRow("sales") << false << "tb_DeliveryDetail";
    }
    void refusedStatementIsReportedOnce()
    {
        QFETCH(bool, delivery);
        QFETCH(QString, table);
        TTestEnv env;
        fixToday();
        auto window = makeWindow(delivery);
        QVERIFY(QSqlQuery(Database()).exec("ALTER TABLE " + table + " RENAME TO gone"));
        // Prompts raised while the window was being created are dropped, so the count below covers
        // the run alone.
        env.prompts.clear();
        Child<QPushButton>(window.get(), "btnStat")->click();
        // The store's own report is shown once, as a plain prompt, and the label gets a separate
        // fixed text instead of the unreachable-database text.
        QCOMPARE(env.prompts.shown.size(), 1);
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Plain);
        QVERIFY2(env.prompts.shown[0].text.startsWith("函数名：GetQuery"),
                 qPrintable(env.prompts.shown[0].text));
        QCOMPARE(Child<QLabel>(window.get(), "lblResultMsg")->text(), QString("读取数据库失败，无法统计。"));
        QCOMPARE(Child<QStackedWidget>(window.get(), "resultPlace")->currentWidget(),
                 Child<QLabel>(window.get(), "lblResultMsg"));
    }

    // The notes' rows are read as the grid needs them: an export after the
    // database went writes every row or no file.
    void exportAfterTheDatabaseWentWritesNothing()
    {
        TTestEnv env;
        fixToday();
        // All 300 inserts go into one transaction and are committed together.
        QVERIFY(Database().transaction());
        for (int n = 0; n < 300; ++n)
            QVERIFY(addNote(QString("N%1").arg(n, 3, 10, QChar('0')), "2024-03-02 10:00:00", 100 + n));
        QVERIFY(Database().commit());
        TfrmStatDelivery window;
        Child<QPushButton>(&window, "btnStat")->click();
        // resultCount reports all 300 rows even though the grid reads them only as they are
        // needed.
        QCOMPARE(window.resultModel()->resultCount(), 300);
        // Closing after the run means the export has to read the rows that were not yet fetched,
        // and it fails.
        CloseDatabase();
        const QString path = env.home() + "/notes.xlsx";
        env.prompts.fileAnswers.enqueue(path);
        Child<QPushButton>(&window, "btnExportExcel")->click();
        QCOMPARE(env.prompts.texts(), QStringList{StatUnreachableText()});
        // On failure no partial file is left at the chosen path.
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(Child<QStackedWidget>(&window, "resultPlace")->currentWidget(),
                 Child<QLabel>(&window, "lblResultMsg"));
    }

    void beginAfterEndRunsNothing()
    {
        TTestEnv env;
        fixToday();
        addMarchNotes();
        TfrmStatSale window;
        auto *deBegein = Child<QDateEdit>(&window, "deBegein");
        auto *btnStat = Child<QPushButton>(&window, "btnStat");
        auto *sg1 = Child<QTableView>(&window, "sg1");
        auto *chkDeliveryDate = Child<QCheckBox>(&window, "chkDeliveryDate");
        // The begin date, 6 March, is now after the end date, 5 March.
        deBegein->setDate(QDate(2024, 3, 6));
        btnStat->click();
        QCOMPARE(env.prompts.texts(), QStringList{"开始日期不能晚于结束日期！"});
        // The check stops the run with a hint, and the grid stays empty.
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Hint);
        QCOMPARE(sg1->model()->rowCount(), 0);
        // Unchecked, the dates do not matter.
        chkDeliveryDate->click();
        btnStat->click();
        QCOMPARE(env.prompts.shown.size(), 1);
        // Products are listed by amount, screws at 30 before washers at 5.5, and the total row has
        // an empty name column.
        QCOMPARE(column(sg1->model(), 1), (QStringList{"螺丝", "垫片", ""}));
    }

    void conditionsFromTheControls()
    {
        TTestEnv env;
        fixToday();
        addMarchNotes();
        TfrmStatDelivery window;
        auto *edtBegein = Child<QDateEdit>(&window, "edtBegein");
        auto *cbbCustomerName = Child<QComboBox>(&window, "cbbCustomerName");
        auto *btnStat = Child<QPushButton>(&window, "btnStat");
        auto *sgMain = Child<QTableView>(&window, "sgMain");
        auto *imgRefreshCustomerName = Child<QToolButton>(&window, "imgRefreshCustomerName");
        auto *edtDeliveryNO = Child<QLineEdit>(&window, "edtDeliveryNO");
        // Moving the begin date to 1 February brings F1 into range, and the customer filter then
        // leaves F1 and M1.
        edtBegein->setDate(QDate(2024, 2, 1));
        cbbCustomerName->setCurrentIndex(cbbCustomerName->findText("甲公司"));
        btnStat->click();
        QCOMPARE(column(sgMain->model(), 1), (QStringList{"F1", "M1", "共2张"}));
        // The total row in column 3 sums 9900 + 1000 = 10900 hundredths, shown as 109.00.
        QCOMPARE(sgMain->model()->index(2, 3).data().toString(), QString("109.00"));
        // A refreshed box has no choice again, so the condition falls away.
        imgRefreshCustomerName->click();
        QCOMPARE(cbbCustomerName->currentIndex(), -1);
        // The lowercase m still matches M1 and M2 and leaves out F1, so case does not matter for
        // the number.
        edtDeliveryNO->setText("m");
        btnStat->click();
        QCOMPARE(column(sgMain->model(), 1), (QStringList{"M1", "M2", "共2张"}));
    }

    void clickShowsTheNoteLines()
    {
        TTestEnv env;
        fixToday();
        addMarchNotes();
        TfrmStatDelivery window;
        auto *sgDetail = Child<QTableView>(&window, "sgDetail");
        auto *btnStat = Child<QPushButton>(&window, "btnStat");
        auto *sgMain = Child<QTableView>(&window, "sgMain");
        // The window must be exposed so that clickRow gets valid cell rectangles.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Called directly before any result exists, it leaves the detail grid empty.
        window.sgMainClick(); // before any statistics: nothing
        QCOMPARE(sgDetail->model()->rowCount(), 0);
        btnStat->click();
        // Row 1 is M2. Its lines are ordered by their line number, not by the order they were
        // added.
        clickRow(sgMain, 1);
        QCOMPARE(column(sgDetail->model(), 2), (QStringList{"螺丝", "垫片"})); // by line number
        QCOMPARE(column(sgDetail->model(), 1), (QStringList{"M2", "M2"}));
        // The washers' price of 550 hundredths is shown as 5.50.
        QCOMPARE(sgDetail->model()->index(1, 5).data().toString(), QString("5.50"));
        // The total row belongs to no note, so its click clears the lines.
        clickRow(sgMain, 2); // the total row
        QCOMPARE(sgDetail->model()->rowCount(), 0);
        clickRow(sgMain, 0);
        QCOMPARE(column(sgDetail->model(), 7), QStringList{"r1"});
        // A new run clears the detail grid even though a note was selected.
        btnStat->click(); // a new result forgets the lines
        QCOMPARE(sgDetail->model()->rowCount(), 0);
        QVERIFY(env.prompts.shown.isEmpty());
    }

    // The lines of a listed note, once the database is out of reach: said,
    // and no lines that would pass for the note's.
    void linesOutOfReachAreSaid()
    {
        TTestEnv env;
        fixToday();
        addMarchNotes();
        TfrmStatDelivery window;
        auto *sgDetail = Child<QTableView>(&window, "sgDetail");
        auto *sgMain = Child<QTableView>(&window, "sgMain");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Child<QPushButton>(&window, "btnStat")->click();
        clickRow(sgMain, 1);
        QCOMPARE(sgDetail->model()->rowCount(), 2);
        // Moving the current row with the keyboard shows that row's lines, just as a click does.
        QTest::keyClick(sgMain, Qt::Key_Up); // the keys move through the notes too
        QCOMPARE(column(sgDetail->model(), 1), QStringList{"M1"});
        if (ServerModeEnabled())
            QSKIP("a closed server connection is opened again");
        // Only the connection is closed; the rows already read into the grid remain on screen.
        Database().close(); // the rows on screen are read; the database is gone
        // Clicking a note reads its lines again, so the loss is reported and the detail grid is
        // left empty.
        clickRow(sgMain, 0);
        QCOMPARE(env.prompts.texts(), QStringList{StatUnreachableText()});
        QCOMPARE(sgDetail->model()->rowCount(), 0);
    }

    void exportFromTheWindow()
    {
        TTestEnv env;
        fixToday();
        addMarchNotes();
        TfrmStatSale window;
        auto *btnStat = Child<QPushButton>(&window, "btnStat");
        auto *btnExportExcel = Child<QPushButton>(&window, "btnExportExcel");
        btnStat->click();
        // The proposed name joins the window title with the fixed date.
        QCOMPARE(window.proposedExportName(), QString("销量统计(统计时间2024年03月05日)"));

        // Cancelled: nothing written, nothing said.
        btnExportExcel->click();
        QVERIFY(env.prompts.shown.isEmpty());

        // A name typed without its extension gets it.
        const QString path = env.home() + "/销量";
        // The typed path has no extension, and the file is written at that path plus .xlsx.
        env.prompts.fileAnswers.enqueue(path);
        btnExportExcel->click();
        QCOMPARE(env.prompts.texts(), QStringList{"导出成功！"});
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Done);
        const auto cells = XlsxReadBack::firstSheet(path + ".xlsx");
        // Row 1 holds the headers and rows 2 and 3 the products, so the total row lands in A4. F2
        // holds the screws' 30 as a number cell, not as text.
        QCOMPARE(cells.value("B2").value, QString("螺丝"));
        QVERIFY(cells.value("F2").number);
        QCOMPARE(cells.value("F2").value.toDouble(), 30.0);
        QCOMPARE(cells.value("A4").value, QString("合计"));

        // That file exists now: the user is asked, and No keeps it.
        env.prompts.clear();
        // Exporting to the same path again first asks for confirmation, and that prompt is the
        // only one shown.
        env.prompts.fileAnswers.enqueue(path);
        btnExportExcel->click();
        QCOMPARE(env.prompts.shown.size(), 1);
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Confirm);

        // A folder that is not there: the reason, and no success.
        env.prompts.clear();
        // The parent folder does not exist, so the error names the cause and no success prompt
        // follows.
        env.prompts.fileAnswers.enqueue(env.home() + "/no such folder/a.xlsx");
        btnExportExcel->click();
        QCOMPARE(env.prompts.shown.size(), 1);
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Error);
        QVERIFY(env.prompts.shown[0].text.contains("文件夹不存在"));
    }

    void proposedNameFollowsTheCaption()
    {
        TTestEnv env;
        fixToday();
        // The language is set before the window is created, and the title, the button and the
        // headers follow it. The date suffix of the proposed name keeps its wording.
        SetCurrentLanguageName("English");
        TfrmStatDelivery window;
        auto *btnStat = Child<QPushButton>(&window, "btnStat");
        QCOMPARE(window.windowTitle(), QString("Note statistics"));
        QCOMPARE(window.proposedExportName(), QString("Note statistics(统计时间2024年03月05日)"));
        QCOMPARE(btnStat->text(), QString("Run"));
        TfrmStatSale sales;
        QCOMPARE(Child<QTableView>(&sales, "sg1")->model()->headerData(4, Qt::Horizontal).toString(),
                 QString("Avg. price"));
    }

    void menuOpensEachWindowOnce_data()
    {
        QTest::addColumn<QString>("className");
        QTest::newRow("notes") << "TfrmStatDelivery";
        QTest::newRow("sales") << "TfrmStatSale";
    }
    void menuOpensEachWindowOnce()
    {
        QFETCH(QString, className);
        TTestEnv env;
        // The windows must be registered before ShowWindowNamed can find them by class name.
        RegisterProgramWindows();
        QWidget owner;
        // The window is opened by class name under an owner widget and shown.
        QWidget *window = ShowWindowNamed(className, &owner);
        QVERIFY(window && window->isVisible());
        auto *stat = qobject_cast<TfrmStatBase *>(window);
        QVERIFY(stat);
        auto *edtDeliveryNO = Child<QLineEdit>(stat, "edtDeliveryNO");
        edtDeliveryNO->setText("kept");
        // Closing hides the window. Asking again returns the same instance with its text kept, so
        // no second window is created.
        window->close();
        QCOMPARE(ShowWindowNamed(className, &owner), window);
        QCOMPARE(edtDeliveryNO->text(), QString("kept"));
    }
};

// QTEST_MAIN supplies main and the application object the widgets need. The moc include is
// required because the test class is declared in this source file.
QTEST_MAIN(TestStatsWindows)
#include "tst_stats_windows.moc"
