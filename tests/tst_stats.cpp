/*
 * Tests the statistics layer: how filter conditions pick notes, the notes and sales grids with
 * their closing total row, unit-price rounding, chart and date points, behaviour on an unreadable
 * database, the per-note lines model, and the XLSX export. Each test builds a fresh TTestEnv,
 * stores notes through StatFixture::addNote, then runs a TStatModel and reads its texts, numeric
 * roles or chart points. Money and quantities are passed in hundredths, so 123456 is shown as
 * "1234.56". The seeded random tests compare the model against sums kept here in whole hundredths,
 * or against the database's own GROUP BY.
 */
#include "StatFixture.h"
#include "TestEnv.h"
#include "XlsxReadBack.h"

#include "delivery/DeliveryNote.h"
#include "stats/SalesTotals.h"
#include "stats/StatExport.h"
#include "stats/StatQuery.h"
#include "store/ADOHelper.h"
#include "store/ServerSettings.h"

#include <QRandomGenerator>
#include <QtTest>

#include <limits>
#include <map>

// Registers TStatConditions with the meta-type system; without it the struct cannot be a QTest
// data column or be fetched with QFETCH.
Q_DECLARE_METATYPE(TStatConditions)

using StatFixture::addNote;
using StatFixture::Line;

namespace {

// Seven notes around the bounds of March 2024, with numbers that hold the
// characters LIKE and SQL treat specially.
void addConditionNotes()
{
    // The first four notes sit on the exact bounds of March: its first and last second, plus the
    // neighbouring seconds of February and April. A date filter that is off by one second or one
    // day moves one of them across the line.
    QVERIFY(addNote("A001", "2024-03-01 00:00:00", 1000, "甲公司", "张三"));
    QVERIFY(addNote("A002", "2024-03-31 23:59:59", 2050, "Acme", "李四"));
    QVERIFY(addNote("A003", "2024-04-01 00:00:00", 300, "ACME", "张三"));
    QVERIFY(addNote("A000", "2024-02-29 23:59:59", 400, "甲公司", "李四"));
    QVERIFY(addNote("B'1%_x", "2024-03-15 12:00:00", 500, "乙", "张三"));
    QVERIFY(addNote("B'1abx", "2024-03-15 12:00:00", 600, "乙", "王五"));
    QVERIFY(addNote("b002", "2024-03-10 08:00:00", 700, "Acme Ltd", "张三"));
}

// Walks resultCount rather than rowCount, so the trailing total row ("合计") is left out of the list
// of numbers.
QStringList numbersOf(const TStatModel &model)
{
    QStringList numbers;
    for (int r = 0; r < model.resultCount(); ++r)
        numbers << model.deliveryNOAt(r);
    return numbers;
}

// Sets only the date condition; every other condition keeps its default, unchecked state.
TStatConditions byDate(const QDate &begin, const QDate &end)
{
    TStatConditions c;
    c.useDate = true;
    c.begin = begin;
    c.end = end;
    return c;
}

// Sets only the number condition, checked, with the given text.
TStatConditions byNumber(const QString &text)
{
    TStatConditions c;
    c.useNumber = true;
    c.number = text;
    return c;
}

} // namespace

class TestStats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void conditions_data()
    {
        QTest::addColumn<TStatConditions>("conditions");
        QTest::addColumn<QStringList>("numbers"); // in the grid's order

        // Ordered by date, oldest first: A000 (29 Feb), A001 (1 Mar), b002 (10 Mar), the two B'1
        // notes (15 Mar, same second), A002 (31 Mar), A003 (1 Apr).
        const QStringList all = {"A000", "A001", "b002", "B'1%_x", "B'1abx", "A002", "A003"};
        QTest::newRow("nothing checked: every note, oldest first") << TStatConditions() << all;
        QTest::newRow("March: from 00:00:00 on the first to 23:59:59 on the last")
            << byDate({2024, 3, 1}, {2024, 3, 31}) << QStringList{"A001", "b002", "B'1%_x", "B'1abx", "A002"};
        QTest::newRow("one day: its last second, not the next day's first")
            << byDate({2024, 3, 31}, {2024, 3, 31}) << QStringList{"A002"};
        QTest::newRow("begin and end on the same note's day")
            << byDate({2024, 2, 29}, {2024, 2, 29}) << QStringList{"A000"};
        // "B00" is found only in b002, by ignoring case. The A notes contain no B, and neither B'1
        // number contains "00".
        QTest::newRow("number: contained, case ignored") << byNumber("B00") << QStringList{"b002"};
        // If % and _ were wildcards, B'1abx would also match: '1, then "ab" for %, then "x" for _.
        // Only the literal text matching leaves B'1%_x.
        QTest::newRow("number: quote, percent and underscore are plain")
            << byNumber("'1%_") << QStringList{"B'1%_x"};
        // As a LIKE wildcard, a lone % would match all seven notes.
        QTest::newRow("number: a lone percent") << byNumber("%") << QStringList{"B'1%_x"};
        QTest::newRow("number: a lone underscore") << byNumber("_") << QStringList{"B'1%_x"};
        QTest::newRow("number: a lone quote") << byNumber("'") << QStringList{"B'1%_x", "B'1abx"};
        QTest::newRow("number: checked but empty is no condition") << byNumber("") << all;
        {
            TStatConditions c = byNumber("zzz");
            c.useNumber = false;
            QTest::newRow("number: unchecked with text is no condition") << c << all;
        }
        {
            TStatConditions c;
            c.useCustomer = true;
            c.customer = "acme";
            // Exact match ignoring case: "Acme" (A002) and "ACME" (A003) match, but "Acme Ltd"
            // (b002) does not, so this is not a contains search.
            QTest::newRow("customer: exactly the name, case ignored") << c << QStringList{"A002", "A003"};
            c.customer.clear();
            QTest::newRow("customer: checked, none chosen") << c << all;
        }
        {
            TStatConditions c;
            c.useMaker = true;
            c.maker = "张三";
            // Notes made by 张三, in grid order: A001, b002, B'1%_x, A003.
            QTest::newRow("maker") << c << QStringList{"A001", "b002", "B'1%_x", "A003"};
        }
        {
            TStatConditions c = byDate({2024, 3, 1}, {2024, 3, 31});
            c.useNumber = true;
            c.number = "a";
            c.useCustomer = true;
            c.customer = "ACME";
            c.useMaker = true;
            c.maker = "李四";
            // In March, the number contains "a" for A001, A002 and B'1abx. Customer ACME leaves
            // only A002, and maker 李四 keeps it; 张三 then leaves nothing.
            QTest::newRow("all four together") << c << QStringList{"A002"};
            c.maker = "张三";
            QTest::newRow("all four, nothing meets them") << c << QStringList{};
        }
    }
    void conditions()
    {
        QFETCH(TStatConditions, conditions);
        QFETCH(QStringList, numbers);
        TTestEnv env;
        addConditionNotes();
        // Every data row passes validation; only the begin-after-end case is refused, and that is
        // tested separately.
        QVERIFY(CheckStatConditions(conditions).isEmpty());
        TStatModel model(TStatKind::Notes);
        QVERIFY(model.run(conditions));
        QCOMPARE(numbersOf(model), numbers);
        // The grid always has one row more than the results: the total row. That is why the empty
        // result in the last row still has rowCount 1.
        QCOMPARE(model.rowCount(), numbers.size() + 1);
        const int total = model.resultCount();
        QCOMPARE(model.textAt(total, 0), QString("合计"));
        // The total row's second column counts the notes, e.g. "共5张" for the March row.
        QCOMPARE(model.textAt(total, 1), QString("共%1张").arg(numbers.size()));
        QVERIFY(model.deliveryNOAt(total).isEmpty()); // the total row has no lines
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void beginAfterEndIsRefused()
    {
        // The begin date after the end date is refused only while the date condition is checked.
        // The same dates unchecked give no error.
        QCOMPARE(CheckStatConditions(byDate({2024, 3, 2}, {2024, 3, 1})),
                 QString("开始日期不能晚于结束日期！"));
        TStatConditions unchecked = byDate({2024, 3, 2}, {2024, 3, 1});
        unchecked.useDate = false;
        QVERIFY(CheckStatConditions(unchecked).isEmpty());
    }

    // Amounts stored in hundredths come out as yuan with two decimals: 123456 → "1234.56" and 5 →
    // "0.05". Row 2 is the total: 123456 + 5 = 123461 → "1234.61".
    void noteRowTexts()
    {
        TTestEnv env;
        QVERIFY(addNote("N1", "2024-03-01 00:00:00", 123456, "甲公司", "张三"));
        QVERIFY(addNote("N2", "2024-03-02 09:30:15", 5, "乙", "李四"));
        TStatModel model(TStatKind::Notes);
        QVERIFY(model.run({}));
        const QStringList first = {"1",      "N1",  "2024-03-01", "1234.56", "甲公司",
                                   "联系人", "123", "地址",       "备注",    "张三"};
        for (int c = 0; c < first.size(); ++c)
            QCOMPARE(model.textAt(0, c), first[c]);
        QCOMPARE(model.textAt(1, 2), QString("2024-03-02"));
        QCOMPARE(model.textAt(1, 3), QString("0.05"));
        QCOMPARE(model.textAt(2, 3), QString("1234.61"));
        // StatNumberRole carries the numeric value beside the text, presumably for sorting or
        // export. Text columns such as the customer return an invalid QVariant.
        QCOMPARE(model.data(model.index(2, 3), StatNumberRole).toDouble(), 1234.61);
        QVERIFY(!model.data(model.index(0, 4), StatNumberRole).isValid()); // texts stay texts
    }

    // One product typed in two letter cases, the same product in another unit,
    // a line of quantity 0.
    void salesGrouping()
    {
        // Grouping ignores case in both product and unit. "bolt m6"/"pcs" 300 plus "Bolt M6"/"PCS"
        // 700 gives quantity 1000 hundredths ("10"), amount 10.00 and price 1.00. The box line
        // stays a separate group: 200 → "2", 5000 → 50.00, price 25.00.
        TTestEnv env;
        QVERIFY(addNote("S1", "2024-03-01 10:00:00", 0, "", "",
                        {{"bolt m6", "pcs", 300, 100, 300, 1}, {"Gift", "个", 0, 0, 0, 2}}));
        QVERIFY(addNote("S2", "2024-03-02 10:00:00", 0, "", "",
                        {{"Bolt M6", "PCS", 700, 100, 700, 1},
                         {"Bolt M6", "box", 200, 2500, 5000, 2},
                         {"Nut", "pcs", 300, 333, 1000, 3}}));
        TStatModel model(TStatKind::Sales);
        QVERIFY(model.run({}));
        // Four groups: Bolt M6 box, Bolt M6 pcs, Nut pcs and Gift. They are ordered by amount,
        // largest first, and the total is 50 + 10 + 10 + 0 = 70.00.
        QCOMPARE(model.resultCount(), 4);
        const QList<QStringList> expected = {
            {"1", "Bolt M6", "box", "2", "25.00", "50.00"},
            {"2", "Bolt M6", "PCS", "10", "1.00", "10.00"}, // the last line's spelling
            {"3", "Nut", "pcs", "3", "3.33", "10.00"},
            {"4", "Gift", "个", "0", "", "0.00"},
            {"合计", "", "", "", "", "70.00"},
        };
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < expected[r].size(); ++c)
                QCOMPARE(model.textAt(r, c), expected[r][c]);
        QVERIFY(!model.data(model.index(3, 4), StatNumberRole).isValid()); // no price without a quantity
    }

    // The sums taken in memory equal the database's GROUP BY, row for row and in
    // the same order: names in mixed letter case and other scripts, equal amounts,
    // empty units, spellings that change from line to line. Enough notes that
    // both readers get some, and a group's newest spelling lies with either.
    void salesInMemoryEqualTheDatabaseGrouping()
    {
        // Eight spellings fold into five product groups and four into three unit groups, so case
        // folding decides the group count. The empty product and unit test the blank case. The
        // fixed seed 7 makes the data the same on every run.
        TTestEnv env;
        const QStringList products = {"bolt", "Bolt", "BOLT", "螺丝", "Écrou", "écrou", "", "nut"};
        const QStringList units = {"pcs", "PCS", "个", ""};
        QRandomGenerator random(7);
        for (int n = 0; n < 300; ++n) {
            QList<Line> lines;
            for (int i = 0; i < 8; ++i) {
                // Quantities are 0 to 200 hundredths in steps of 50, and prices 1.00 to 3.00.
                // Subtotals are therefore exact, e.g. 150 × 300 / 100 = 450.
                const qint64 num = random.bounded(5) * 50;
                const qint64 price = 100 * random.bounded(1, 4);
                lines.append({products[random.bounded(products.size())], units[random.bounded(units.size())],
                              num, price, num * price / 100, i + 1});
            }
            QVERIFY(addNote(QString("G%1").arg(n), "2024-03-01 10:00:00", 0, "", "", lines));
        }
        QVariantList params;
        // One WHERE clause and one parameter list feed both readers, so they see the same notes.
        const QString where = StatWhereClause(byDate(QDate(2024, 3, 1), QDate(2024, 3, 1)), params);
        // SalesByProduct sums the lines in memory. SalesGroupedSql, run below, lets the database
        // group them.
        const std::optional<QList<TSaleRow>> ours = SalesByProduct(where, params);
        QVERIFY(ours);
        QSqlQuery grouped = GetQuery(SalesGroupedSql(where), params);
        QVERIFY(grouped.isActive());
        int row = 0;
        for (; grouped.next(); ++row) {
            QVERIFY(row < ours->size());
            const TSaleRow &r = ours->at(row);
            const QString at = QString("row %1").arg(row);
            QVERIFY2(r.product == grouped.value(0).toString(), qPrintable(at));
            QVERIFY2(r.unit == grouped.value(1).toString(), qPrintable(at));
            QVERIFY2(r.quantity.hundredths() == grouped.value(2).toLongLong(), qPrintable(at));
            QVERIFY2(r.amount.hundredths() == grouped.value(3).toLongLong(), qPrintable(at));
        }
        // Both readers must give the same number of rows. Comparing row by row alone would miss
        // extra in-memory groups.
        QCOMPARE(row, int(ours->size()));
        // Guards against a trivial pass: up to 5 × 3 folded groups are possible, and more than ten
        // must appear.
        QVERIFY(row > 10);
    }

    void unitPriceRounding_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QString>("price");
        // Price = amount / quantity, rounded to hundredths. 1000 / 400 = 2.5 → "2.50".
        QTest::newRow("exact") << qint64(1000) << qint64(400) << "2.50";
        // 1000 / 300 = 3.333… rounds down to 3.33, while 200 / 300 = 0.666… rounds up to 0.67.
        QTest::newRow("thirds down") << qint64(1000) << qint64(300) << "3.33";
        QTest::newRow("thirds up") << qint64(200) << qint64(300) << "0.67";
        // 1 / 200 = 0.005 rounds to 0.01, and -0.005 rounds to -0.01: halves go away from zero.
        QTest::newRow("half away from zero") << qint64(1) << qint64(200) << "0.01";
        QTest::newRow("negative half away from zero") << qint64(-1) << qint64(200) << "-0.01";
        // Both values negative, -500 / -200, gives a positive 2.50.
        QTest::newRow("a returned quantity") << qint64(-500) << qint64(-200) << "2.50";
        QTest::newRow("fractional quantity") << qint64(100) << qint64(33) << "3.03";
        // A zero quantity gives no price (an empty optional), shown as an empty string rather than
        // a division error.
        QTest::newRow("no quantity") << qint64(500) << qint64(0) << "";
    }
    void unitPriceRounding()
    {
        QFETCH(qint64, amount);
        QFETCH(qint64, quantity);
        QFETCH(QString, price);
        const auto cents = UnitPriceOf(TDecimal::fromHundredths(amount), TDecimal::fromHundredths(quantity));
        QCOMPARE(cents ? cents->text() : QString(), price);
    }

    // Totals of a generated set against sums kept in whole hundredths here: a sum
    // of doubles drifts over this many amounts of x.x5.
    void totalsMatchBruteForce()
    {
        TTestEnv env;
        // Fixed seed, so the 400 notes, their dates and their lines are the same on every run.
        QRandomGenerator random(20240305);
        const QStringList products = {"螺丝", "螺母", "Washer", "WASHER", "垫片", "Bolt"};
        const QStringList units = {"个", "盒", "pcs", "PCS"};
        qint64 noteSum = 0;
        std::map<QPair<QString, QString>, QPair<qint64, qint64>> sales; // lower-case key → quantity, amount
        qint64 salesSum = 0;
        // All 400 inserts run in one transaction, committed before any model reads.
        QVERIFY(Database().transaction());
        for (int n = 0; n < 400; ++n) {
            QList<Line> lines;
            qint64 total = 0;
            // Between 0 and 5 lines per note. A note with no lines has total 0, so it counts as a
            // note but adds no sales group.
            const int count = random.bounded(0, 6);
            for (int i = 0; i < count; ++i) {
                Line line{products[random.bounded(int(products.size()))],
                          units[random.bounded(int(units.size()))],
                          random.bounded(-200, 100000),
                          random.bounded(1, 99999),
                          0,
                          i + 1,
                          {}};
                // Rounds num × price from hundredths² to hundredths, half away from zero. Integer
                // division truncates toward zero, so adding ±50 first gives 150 × 333 = 49950 →
                // (49950 + 50) / 100 = 500 and -150 × 333 → -500.
                line.subTotal = (line.num * line.price + (line.num < 0 ? -50 : 50)) / 100;
                total += line.subTotal;
                lines << line;
                // Keyed by lower-cased product and unit, to mirror the model's case-insensitive
                // grouping; "Washer"/"pcs" and "WASHER"/"PCS" fall in one group.
                auto &group = sales[{line.product.toLower(), line.unit.toLower()}];
                group.first += line.num;
                group.second += line.subTotal;
                salesSum += line.subTotal;
            }
            noteSum += total;
            // n % 366 spreads the notes over every day of 2024, a leap year.
            const QString date = QDate(2024, 1, 1).addDays(n % 366).toString("yyyy-MM-dd") + " 12:00:00";
            // Numbers are zero-padded to four digits, e.g. G0007.
            QVERIFY(addNote(QString("G%1").arg(n, 4, 10, QChar('0')), date, total, "", "", lines));
        }
        QVERIFY(Database().commit());

        TStatModel notes(TStatKind::Notes);
        QVERIFY(notes.run({}));
        QCOMPARE(notes.resultCount(), 400);
        QCOMPARE(notes.totalAmount().hundredths(), noteSum);
        // Row 400 is the total row, since there are exactly 400 results.
        QCOMPARE(notes.textAt(400, 3), TDecimal::fromHundredths(noteSum).text());

        TStatModel model(TStatKind::Sales);
        QVERIFY(model.run({}));
        QCOMPARE(model.resultCount(), int(sales.size()));
        QCOMPARE(model.totalAmount().hundredths(), salesSum);
        qint64 previous = std::numeric_limits<qint64>::max();
        for (int r = 0; r < model.resultCount(); ++r) {
            const auto key = qMakePair(model.textAt(r, 1).toLower(), model.textAt(r, 2).toLower());
            QVERIFY2(sales.count(key), qPrintable(key.first + key.second));
            // Quantity uses shortText while amounts use text; the grid shows quantities without
            // trailing zeros.
            QCOMPARE(model.textAt(r, 3), TDecimal::fromHundredths(sales[key].first).shortText());
            QCOMPARE(model.textAt(r, 5), TDecimal::fromHundredths(sales[key].second).text());
            QVERIFY(sales[key].second <= previous); // largest amount first
            previous = sales[key].second;
        }

        // The chart: the 30 largest notes, one "其他" that brings the sum back,
        // then the notes below 0.
        const QList<TStatChartPoint> points = notes.chartPoints(30).value();
        // Thirty largest notes, one "其他" entry, and any negative notes after it. The random
        // quantities reach down to -200, so some totals can be negative.
        QVERIFY(points.size() >= 31);
        QCOMPARE(points[30].label, QString("其他"));
        qint64 chartSum = 0;
        for (const TStatChartPoint &p : points)
            chartSum += p.amount.hundredths();
        // Nothing is lost or counted twice: the bars plus "其他" plus the negatives add up to the
        // grid's total.
        QCOMPARE(chartSum, noteSum);
        for (int i = 1; i < 30; ++i)
            QVERIFY(points[i - 1].amount >= points[i].amount);
        for (qsizetype i = 31; i < points.size(); ++i)
            QVERIFY(points[i].amount < TDecimal());
    }

    void fewRowsChartHasNoRest()
    {
        TTestEnv env;
        // With only two notes, fewer than the 30 requested, each note gets its own point and no
        // "其他" is added.
        QVERIFY(addNote("C1", "2024-03-01 00:00:00", 100));
        QVERIFY(addNote("C2", "2024-03-02 00:00:00", 300));
        TStatModel model(TStatKind::Notes);
        QVERIFY(model.run({}));
        const QList<TStatChartPoint> points = model.chartPoints(30).value();
        QCOMPARE(points.size(), 2);
        QCOMPARE(points[0].label, QString("C2"));
        QCOMPARE(points[0].amount, 300_cents);
    }

    // A return (a negative amount) is shown by name, never folded into
    // "其他", which gathers only the smallest amounts that are not negative.
    void returnsAreNeverOther_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<qint64>>("amounts");
        // With room for two, the chart shows N1 500 and N2 300. "其他" gathers N3 100 + N4 50 = 150.
        // The returns follow, R2 -20 and then R1 -200, largest value first.
        QTest::newRow("notes") << int(TStatKind::Notes) << QStringList{"N1", "N2", "其他", "R2", "R1"}
                               << QList<qint64>{500, 300, 150, -20, -200};
        // Sales points are labelled product（unit）. The same amounts come out because each note has
        // one line worth its total.
        QTest::newRow("sales") << int(TStatKind::Sales)
                               << QStringList{"螺丝（个）", "垫片（盒）", "其他", "弹簧（个）", "轴承（个）"}
                               << QList<qint64>{500, 300, 150, -20, -200};
    }
    void returnsAreNeverOther()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, labels);
        QFETCH(QList<qint64>, amounts);
        TTestEnv env;
        QVERIFY(addNote("N1", "2024-03-01 09:00:00", 500, "", "", {{"螺丝", "个", 500, 100, 500, 1}}));
        QVERIFY(addNote("R1", "2024-03-02 09:00:00", -200, "", "", {{"轴承", "个", -200, 100, -200, 1}}));
        QVERIFY(addNote("N2", "2024-03-03 09:00:00", 300, "", "", {{"垫片", "盒", 100, 300, 300, 1}}));
        QVERIFY(addNote("N3", "2024-03-04 09:00:00", 100, "", "", {{"螺母", "个", 100, 100, 100, 1}}));
        QVERIFY(addNote("N4", "2024-03-05 09:00:00", 50, "", "", {{"垫圈", "个", 50, 100, 50, 1}}));
        QVERIFY(addNote("R2", "2024-03-06 09:00:00", -20, "", "", {{"弹簧", "个", -20, 100, -20, 1}}));
        TStatModel model(static_cast<TStatKind>(kind));
        QVERIFY(model.run({}));
        const QList<TStatChartPoint> points = model.chartPoints(2).value();
        QStringList shownLabels;
        QList<qint64> shownAmounts;
        for (const TStatChartPoint &p : points) {
            shownLabels << p.label;
            shownAmounts << p.amount.hundredths();
        }
        QCOMPARE(shownLabels, labels);
        QCOMPARE(shownAmounts, amounts);
        // With room for every amount there is no "其他".
        QCOMPARE(model.chartPoints(30).value().size(), 6);
    }

    // The line and area charts follow the dates: one point per day of the range
    // (per month over a longer one), the days without notes at 0, in date order
    // whatever the amounts; the points add up to the grid's total.
    void datePointsInDateOrder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<qint64>>("amounts");
        const QStringList days = {"2024-03-01", "2024-03-02", "2024-03-03", "2024-03-04", "2024-03-05"};
        // By day: 1 Mar 100, 2 Mar 0, 3 Mar 300 + 50 = 350, 4 Mar 0, 5 Mar -20. F1 in December
        // lies outside the range.
        const QList<qint64> byDay = {100, 0, 350, 0, -20};
        QTest::newRow("notes by day")
            << int(TStatKind::Notes) << QDate(2024, 3, 1) << QDate(2024, 3, 5) << days << byDay;
        QTest::newRow("sales by day")
            << int(TStatKind::Sales) << QDate(2024, 3, 1) << QDate(2024, 3, 5) << days << byDay;
        // Over more than two months: per month, across the turn of the year.
        const QStringList months = {"2023-12", "2024-01", "2024-02", "2024-03"};
        // By month: December holds F1's 999. January and February have no notes, so both are 0.
        // March holds 100 + 350 - 20 = 430.
        const QList<qint64> byMonth = {999, 0, 0, 430};
        QTest::newRow("notes by month")
            << int(TStatKind::Notes) << QDate(2023, 12, 1) << QDate(2024, 3, 31) << months << byMonth;
        QTest::newRow("sales by month")
            << int(TStatKind::Sales) << QDate(2023, 12, 1) << QDate(2024, 3, 31) << months << byMonth;
        // No date condition: from the first note's day to the last's.
        QTest::newRow("without dates") << int(TStatKind::Notes) << QDate() << QDate() << months << byMonth;
    }
    void datePointsInDateOrder()
    {
        QFETCH(int, kind);
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        QFETCH(QStringList, labels);
        QFETCH(QList<qint64>, amounts);
        TTestEnv env;
        QVERIFY(addNote("D3", "2024-03-03 18:00:00", 300, "", "", {{"大", "个", 300, 100, 300, 1}}));
        QVERIFY(addNote("D1", "2024-03-01 09:00:00", 100, "", "", {{"小", "个", 100, 100, 100, 1}}));
        // D5 falls in the last second of the range's last day and must still count. D3b is stored
        // after D3 but is earlier on the same day.
        QVERIFY(addNote("D5", "2024-03-05 23:59:59", -20, "", "", {{"退", "个", -20, 100, -20, 1}}));
        QVERIFY(addNote("D3b", "2024-03-03 08:00:00", 50, "", "", {{"小", "个", 50, 100, 50, 1}}));
        QVERIFY(addNote("F1", "2023-12-20 08:00:00", 999, "", "", {{"大", "个", 999, 100, 999, 1}}));
        TStatModel model(static_cast<TStatKind>(kind));
        QVERIFY(model.run(begin.isValid() ? byDate(begin, end) : TStatConditions()));
        const QList<TStatChartPoint> points = model.datePoints().value();
        QStringList shownLabels;
        QList<qint64> shownAmounts;
        qint64 sum = 0;
        for (qsizetype i = 0; i < points.size(); ++i) {
            shownLabels << points[i].label;
            shownAmounts << points[i].amount.hundredths();
            sum += points[i].amount.hundredths();
            // Dates must rise strictly: one point per day or month, with no duplicates and no
            // sorting by amount.
            QVERIFY(i == 0 || points[i - 1].date < points[i].date);
        }
        QCOMPARE(shownLabels, labels);
        QCOMPARE(shownAmounts, amounts);
        QCOMPARE(sum, model.totalAmount().hundredths());
    }

    // A database that cannot be read gives no result, never an empty one, and
    // says why in the words a save uses.
    void unreadableDatabaseGivesNoResult_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("notes") << int(TStatKind::Notes);
        QTest::newRow("sales") << int(TStatKind::Sales);
    }
    void unreadableDatabaseGivesNoResult()
    {
        QFETCH(int, kind);
        TTestEnv env;
        QVERIFY(addNote("N1", "2024-03-01 09:00:00", 500, "", "", {{"螺丝", "个", 500, 100, 500, 1}}));
        TStatModel model(static_cast<TStatKind>(kind));
        QVERIFY(model.run({}));
        QCOMPARE(model.lastRead(), TStatRead::Ok);
        // The model has already read successfully; closing the database shows what later reads do
        // without it.
        CloseDatabase();
        if (kind == int(TStatKind::Notes)) // the sales' rows are in memory
            QVERIFY(!model.chartPoints());
        QVERIFY(!model.datePoints());
        // A failed run clears the old result instead of keeping the stale rows. rowCount becomes
        // 0, with not even a total row.
        QVERIFY(!model.run({}));
        QCOMPARE(model.lastRead(), TStatRead::Unreachable);
        QVERIFY(!model.hasResult());
        QCOMPARE(model.rowCount(), 0);
        const QString said = StatReadFailureText(model.lastRead());
        // The message depends on the mode: in server mode it names the unreachable server,
        // otherwise the native path of Data.db.
        if (ServerModeEnabled())
            QVERIFY2(said.startsWith("无法连接数据库服务器") && said.endsWith("，无法统计。"),
                     qPrintable(said));
        else
            QCOMPARE(said, "无法读取数据库文件 " + QDir::toNativeSeparators(env.dataPath("Data.db")) +
                               "，无法统计。");
        QVERIFY(env.prompts.shown.isEmpty()); // the window says it
    }

    void noteLinesInLineOrder()
    {
        TTestEnv env;
        // Stored out of order: the grid shows them by line number.
        QVERIFY(addNote("L'1", "2024-03-01 00:00:00", 600, "", "",
                        {{"第三", "个", 100, 100, 100, 3, "r3"},
                         {"第一", "个", 250, 200, 500, 1, "r1"},
                         {"第二", "个", 0, 0, 0, 2, ""}}));
        QVERIFY(addNote("Other", "2024-03-01 00:00:00", 100, "", "", {{"别的", "个", 100, 100, 100, 1}}));
        TStatLinesModel lines;
        // Loading by "l'1" finds "L'1", so the lookup ignores case and treats the quote as a plain
        // character.
        QVERIFY(lines.load("l'1")); // the number as the grid shows it, in any case
        QCOMPARE(lines.rowCount(), 3);
        // Quantity 250 is shown short as "2.5", while price and subtotal keep two decimals: "2.00"
        // and "5.00".
        const QStringList first = {"1", "L'1", "第一", "个", "2.5", "2.00", "5.00", "r1"};
        for (int c = 0; c < first.size(); ++c)
            QCOMPARE(lines.index(0, c).data().toString(), first[c]);
        QCOMPARE(lines.index(1, 2).data().toString(), QString("第二"));
        QCOMPARE(lines.index(2, 2).data().toString(), QString("第三"));
        // An unknown number still loads successfully, with zero rows.
        QVERIFY(lines.load("none"));
        QCOMPARE(lines.rowCount(), 0);
    }

    void exportReadBack_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("amountColumn");
        // The amount column is D (fourth) in the notes grid and F (sixth) in the sales grid.
        QTest::newRow("notes") << int(TStatKind::Notes) << TStatModel::headersOf(TStatKind::Notes) << "D";
        QTest::newRow("sales") << int(TStatKind::Sales) << TStatModel::headersOf(TStatKind::Sales) << "F";
    }
    void exportReadBack()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, header);
        QFETCH(QString, amountColumn);
        TTestEnv env;
        // E1 is worth 123450 (1234.50) and E2 is worth 5 (0.05), so the total row holds 1234.55.
        // Sales puts 螺丝 first by amount, so row 2 holds 1234.5 in both kinds.
        QVERIFY(addNote("E1", "2024-03-01 00:00:00", 123450, "甲公司", "张三",
                        {{"螺丝", "个", 150, 82300, 123450, 1}}));
        QVERIFY(addNote("E2", "2024-03-02 00:00:00", 5, "乙", "李四", {{"垫片", "个", 100, 5, 5, 1}}));
        TStatModel model(static_cast<TStatKind>(kind));
        QVERIFY(model.run({}));
        // A file name with CJK characters, a space and parentheses.
        const QString path = env.home() + "/统计 (1).xlsx";
        QString error;
        QVERIFY2(ExportGridToXlsx(model, TStatModel::widthsOf(model.kind()), path, &error),
                 qPrintable(error));

        const auto cells = XlsxReadBack::firstSheet(path);
        const QStringList formats = XlsxReadBack::cellFormats(path);
        for (int c = 0; c < header.size(); ++c) {
            // 'A' + c builds the column letter, which works for up to 26 columns.
            const XlsxReadBack::Cell cell = cells.value(QString(QChar('A' + c)) + "1");
            QCOMPARE(cell.value, header[c]);
            QVERIFY(!cell.number);
            QVERIFY(XlsxReadBack::boldStyle(path, cell.style));
        }
        // Amounts are numbers shown with two decimals; the running number is a number.
        const XlsxReadBack::Cell amount = cells.value(amountColumn + "2");
        QVERIFY(amount.number);
        QCOMPARE(amount.value.toDouble(), 1234.5);
        QCOMPARE(formats.value(amount.style), QString("0.00"));
        QVERIFY(cells.value("A2").number);
        QCOMPARE(cells.value("A2").value, QString("1"));
        // Texts stay texts, even when they look like numbers.
        QVERIFY(!cells.value("B2").number);
        // The total row.
        QCOMPARE(cells.value("A4").value, QString("合计"));
        QVERIFY(cells.value(amountColumn + "4").number);
        QCOMPARE(cells.value(amountColumn + "4").value.toDouble(), 1234.55);
        // Sheet rows are the header, two data rows and the total at row 4; nothing follows it.
        QVERIFY(!cells.contains("A5"));

        // An existing file is replaced.
        QVERIFY(model.run(byNumber("E2")));
        // Exporting again over the same path with one result puts the total at A3. This proves the
        // old four-row file was replaced, not merged. Empty widths are accepted.
        QVERIFY(ExportGridToXlsx(model, {}, path, &error));
        QCOMPARE(XlsxReadBack::firstSheet(path).value("A3").value, QString("合计"));
    }

    void exportFailureSaysWhy()
    {
        TTestEnv env;
        TStatModel model(TStatKind::Notes);
        QVERIFY(model.run({}));
        QString error;
        // The folder does not exist. The error must name the path in native form and say that the
        // folder is missing, and no file may be left behind.
        const QString path = env.home() + "/missing/folder/x.xlsx";
        QVERIFY(!ExportGridToXlsx(model, {}, path, &error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        QVERIFY2(error.contains("文件夹不存在"), qPrintable(error));
        QVERIFY(!QFileInfo::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestStats)
#include "tst_stats.moc"
