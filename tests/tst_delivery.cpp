/*
 * Tests the delivery-note layer end to end against a fresh database from TTestEnv. It covers line
 * and total arithmetic, turning editor rows into lines, and storing, loading, replacing and
 * deleting notes. It also covers numbering new notes from Config.ini, listing and filtering,
 * paging in TDeliveryListModel, searching, and the bin of deleted notes. sampleNote builds one
 * two-line note that most tests store under different numbers and dates, and addProduct seeds the
 * product table. Tests that depend on the date fix it with Clock::setFixed, and several tests
 * check one path against another: model rows against ListedDeliveryNOs, kept counts against
 * COUNT(*), and index search against FindDeliveryNOs.
 */
#include "TestEnv.h"

#include "basedata/CustomerStore.h"
#include "config/Clock.h"
#include "config/IniHelper.h"
#include "delivery/DeliveryBin.h"
#include "delivery/DeliveryListModel.h"
#include "delivery/DeliveryNumber.h"
#include "delivery/DeliveryStore.h"
#include "store/ADOHelper.h"
#include "store/Engine.h"
#include "store/Lookups.h"
#include "users/CurrentUser.h"

#include <QtTest>

namespace {

// Amounts are in hundredths: 300_cents is quantity 3 and 13_cents is price 0.13. The first line's
// subtotal 0.38 is given as it stands rather than as 3 × 0.13, and the total 1.38 is 0.38 + 1.00.
TDeliveryNote sampleNote(const QString &no,
                         const QDateTime &when = QDateTime(QDate(2026, 12, 13), QTime(9, 30)))
{
    TDeliveryNote n;
    n.DeliveryNO = no;
    n.DeliveryDate = when;
    // A name with a quote and mixed letter case, which later tests use to check SQL quoting and
    // case-insensitive matching.
    n.CustomerName = "O'Brien 商行";
    n.CustomerRealName = "张三";
    n.CustomerPhone = "0755-1234";
    n.CustomerAddress = "深圳";
    n.Lines = {{"螺丝 M6", "个", 300_cents, 13_cents, 38_cents, ""},
               {"垫片", "包", 100_cents, 100_cents, 100_cents, "加急"}};
    n.TotalMoney = 138_cents;
    n.TotalMoneyBig = MoneyToChinese(1.38);
    n.CreateRealName = "管理员";
    n.Director = "主管甲";
    return n;
}

void addProduct(const QString &code, const QString &name, double price)
{
    // Price is bound as a number; P5's 0.125 is later shown as 0.13.
    QVERIFY(InsertSql("INSERT INTO tb_Product (Code, Name, Unit, Price, Remark) VALUES (?, ?, '个', ?, '')",
                      {code, name, price}));
}

} // namespace

class TestDelivery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lineAmounts_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount"); // "=" keeps the old amount, "!" is an error
        // Both rounded to hundredths first, as stored: the printed line multiplies out.
        QTest::newRow("3 x 0.125") << "3"
                                   << "0.125"
                                   << "0.39";
        // In both orders the 0.125 is rounded to 0.13 first, so the result is 3 × 0.13 = 0.39 and
        // not 0.375 rounded.
        QTest::newRow("0.125 x 3") << "0.125"
                                   << "3"
                                   << "0.39";
        // 2.345 rounds to 2.35, and 2.35 × 2 = 4.70.
        QTest::newRow("2.345 x 2") << "2.345"
                                   << "2"
                                   << "4.70";
        // Each factor rounds to 1.01, and 1.01 × 1.01 = 1.0201, shown as 1.02.
        QTest::newRow("1.005 x 1.005") << "1.005"
                                       << "1.005"
                                       << "1.02";
        // 0.004 rounds to 0.00, so any quantity gives 0.00.
        QTest::newRow("0.004 x 1000") << "0.004"
                                      << "1000"
                                      << "0.00";
        QTest::newRow("blanks") << " 2 "
                                << " 1.5 "
                                << "3.00";
        // A lone "-" price counts as still being typed (no amount and no error), whereas a lone
        // "-" quantity is an error.
        QTest::newRow("price being typed") << "3"
                                           << "-"
                                           << "=";
        QTest::newRow("negative price") << "3"
                                        << "-1"
                                        << "-3.00";
        QTest::newRow("empty quantity") << ""
                                        << "5"
                                        << "=";
        QTest::newRow("empty price") << "5"
                                     << ""
                                     << "=";
        QTest::newRow("lone point") << "."
                                    << "5"
                                    << "!";
        QTest::newRow("lone minus quantity") << "-"
                                             << "5"
                                             << "!";
    }
    void lineAmounts()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        QString error;
        const auto result = LineAmountText(quantity, price, &error);
        // Both "=" and "!" give no result; only "!" leaves an error message.
        if (amount == "=" || amount == "!") {
            QVERIFY(!result);
            QCOMPARE(error.isEmpty(), amount == "=");
        } else {
            QCOMPARE(result.value_or("?"), amount);
        }
    }

    void totalIsTheSumOfShownAmounts()
    {
        // Blank amounts are skipped.
        QCOMPARE(TotalAmountText({"0.38", "", "1.00"}), QString("1.38"));
        QCOMPARE(MoneyToChinese(TotalAmountText({"0.38", "1.00"}).toDouble()), QString("壹元叁角捌分"));
        // The sum must come out as exactly 0.30, and an empty list gives 0.00.
        QCOMPARE(TotalAmountText({"0.10", "0.20"}), QString("0.30"));
        QCOMPARE(TotalAmountText({}), QString("0.00"));
    }

    void filledRowsBecomeLines()
    {
        // Seven rows, most left empty; only rows 0, 2 and 6 become lines, in row order.
        QList<TEditorRow> rows(7);
        rows[0] = {" 螺丝 ", " 个 ", "3", "0.125", "0.38", " 备注 "};
        rows[2] = {"垫片", "包", "1", "1", "", ""}; // amount not yet shown: computed anyway
        rows[6] = {"垫圈", "", "1", "12.5", "12.50", ""};
        rows[4] = {"  ", "", " ", "", "", "  "}; // blanks only: skipped
        QList<TDeliveryLine> lines;
        QString error;
        QVERIFY2(LinesFromEditorRows(rows, lines, &error), qPrintable(error));
        QCOMPARE(lines.size(), 3);
        // Cells are trimmed before they are stored.
        QCOMPARE(lines[0].Product, QString("螺丝"));
        QCOMPARE(lines[0].Remark, QString("备注"));
        QCOMPARE(lines[0].Price, TDecimal::fromHundredths(13));    // 0.125 stored with two decimals
        QCOMPARE(lines[0].SubTotal, TDecimal::fromHundredths(39)); // 3 × 0.13, not the 0.38 the row showed
        QCOMPARE(lines[1].SubTotal, TDecimal::fromHundredths(100));
        QCOMPARE(lines[2].SubTotal, TDecimal::fromHundredths(1250));
        // 0.39 + 1.00 + 12.50 = 13.89.
        QCOMPARE(TotalOfLines(lines), TDecimal::fromHundredths(1389));

        // The message counts rows from 1, so the row at index 2 is named as row 3, and it quotes
        // the bad cell.
        rows[2].Num = "x";
        QVERIFY(!LinesFromEditorRows(rows, lines, &error));
        QVERIFY2(error.contains("第 3 行") && error.contains("'x'"), qPrintable(error));
        QCOMPARE(lines.size(), 3); // untouched
    }

    // A row with anything typed into it becomes a line or stops the save; it
    // never drops out of the note in silence.
    void rowsThatCannotBeLines_data()
    {
        QTest::addColumn<QStringList>("cells"); // product, unit, quantity, price, amount, remark
        QTest::addColumn<QString>("message");
        // The row under test is rows[1], so every message names row 2.
        QTest::newRow("name only") << QStringList{"螺丝", "", "", "", "", ""} << "第 2 行缺少数量和单价";
        QTest::newRow("no price") << QStringList{"螺丝", "个", "3", "", "", ""} << "第 2 行缺少单价";
        QTest::newRow("no quantity") << QStringList{"螺丝", "", "", "5", "", ""} << "第 2 行缺少数量";
        QTest::newRow("lone point") << QStringList{"螺丝", "", ".", "5", "", ""}
                                    << "第 2 行的数量不是有效的数字：'.'";
        QTest::newRow("lone minus price")
            << QStringList{"螺丝", "", "2", "-", "", ""} << "第 2 行的单价不是有效的数字：'-'";
        // Whatever was typed, a line without a name says nothing of what was delivered.
        QTest::newRow("quantity and price, no name")
            << QStringList{"", "个", "2", "5", "10.00", ""} << "第 2 行缺少名称及规格";
        QTest::newRow("unit only") << QStringList{"", "个", "", "", "", ""} << "第 2 行缺少名称及规格";
        QTest::newRow("remark only") << QStringList{"", "", "", "", "", "加急"} << "第 2 行缺少名称及规格";
        QTest::newRow("amount left after clearing")
            << QStringList{"", "", "", "", "3.00", ""} << "第 2 行缺少名称及规格";
        // The product of the two, about 10^22, is refused as too large.
        QTest::newRow("too large") << QStringList{"x", "", "99999999999", "99999999999", "", ""}
                                   << "第 2 行的金额太大";
    }
    void rowsThatCannotBeLines()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, message);
        // Row 0 is valid and row 2 is empty, so any failure can only come from the row under test.
        QList<TEditorRow> rows(3);
        rows[0] = {"垫片", "包", "1", "1", "1.00", ""};
        rows[1] = {cells[0], cells[1], cells[2], cells[3], cells[4], cells[5]};
        // A preset line shows that a refusal leaves the output list as it was.
        QList<TDeliveryLine> lines{{"old", "", 1_cents, 1_cents, 1_cents, ""}};
        QString error;
        QVERIFY(!LinesFromEditorRows(rows, lines, &error));
        QVERIFY2(error.startsWith(message) && error.endsWith("送货单没有保存。"), qPrintable(error));
        QCOMPARE(lines.size(), 1); // untouched
    }

    void noteIsStoredWhole()
    {
        TTestEnv env;
        TDeliveryNote note = sampleNote("A001");
        // A third line: quantity 1 at 12.50.
        note.Lines.append({"第三行", "", 100_cents, 1250_cents, 1250_cents, ""});
        QVERIFY2(AddDeliveryNote(note), qPrintable(env.prompts.texts().join('\n')));

        // "[index]" is bracketed because index is an SQL keyword; each cell is read back as the
        // text stored.
        QSqlQuery q =
            GetQuery("SELECT [index], Product, Num, Price, SubTotal, Money9, Money8, Money7, Money6, "
                     "Money5, Money4, Money3, Money2, Money1 FROM tb_DeliveryDetail ORDER BY ID");
        // Each row becomes its cells joined with "|". For example, 0.38 fills the last three money
        // columns with 0, 3, 8, and 12.5 fills four with 1, 2, 5, 0. Quantities and subtotals are
        // stored without trailing zeros (1, 12.5), while the price keeps 0.13.
        QStringList seen;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 14; ++i)
                cells << q.value(i).toString();
            seen << cells.join('|');
        }
        // Money9 … Money1: "￥" one place before the highest digit.
        QCOMPARE(seen, (QStringList{"1|螺丝 M6|3|0.13|0.38||||||￥|0|3|8", "2|垫片|1|1|1||||||￥|1|0|0",
                                    "3|第三行|1|12.5|12.5|||||￥|1|2|5|0"}));
        // The date is stored as yyyy-MM-dd hh:mm:ss text.
        QCOMPARE(GetFirstValue("SELECT DeliveryDate FROM tb_DeliveryMain").toString(),
                 QString("2026-12-13 09:30:00"));
        // Saving the note also added its customer, found here with the name in other letter case.
        QVERIFY(CustomerExists("o'brien 商行"));

        // Lower-case "a001" loads A001.
        const auto loaded = LoadDeliveryNote("a001");
        QVERIFY(loaded);
        QCOMPARE(loaded->CustomerName, note.CustomerName);
        QCOMPARE(loaded->TotalMoney, TDecimal::fromHundredths(138));
        QCOMPARE(loaded->Lines.size(), 3);
        QCOMPARE(loaded->Lines[0].Num.shortText(), QString("3"));
        QCOMPARE(loaded->Lines[0].Price, TDecimal::fromHundredths(13));
    }

    void customerIsAddedOnce()
    {
        TTestEnv env;
        // Note 2's customer differs only in letter case, note 3 has no customer, and note 4
        // repeats note 3.
        TDeliveryNote a = sampleNote("1");
        QVERIFY(AddDeliveryNote(a));
        a.DeliveryNO = "2";
        a.CustomerName = "o'brien 商行";
        QVERIFY(AddDeliveryNote(a));
        a.DeliveryNO = "3";
        a.CustomerName = "";
        QVERIFY(AddDeliveryNote(a));
        QVERIFY(AddDeliveryNote([&] {
            auto n = a;
            n.DeliveryNO = "4";
            return n;
        }()));
        // Only two customers: the first spelling, and one blank record for the empty name, added
        // once; both have empty codes.
        QCOMPARE(GetFirstColumn("SELECT CustomerName || '/' || Code FROM tb_Customer ORDER BY id"),
                 (QStringList{"O'Brien 商行/", "/"}));
    }

    void takenNumberStoresNothing()
    {
        TTestEnv env;
        QVERIFY(AddDeliveryNote(sampleNote("A001")));
        // "a001" collides with A001 because numbers are compared regardless of case.
        TDeliveryNote again = sampleNote("a001");
        again.CustomerName = "新客户";
        QVERIFY(!AddDeliveryNote(again));
        // Still the first note's two lines: the refused note stored no lines, and below, no
        // customer either.
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryDetail").toInt(), 2);
        QVERIFY(!CustomerExists("新客户"));
        QVERIFY(!env.prompts.shown.isEmpty()); // the failed insert was reported
    }

    void newNoteTakesAFreeNumberOrNone()
    {
        TTestEnv env;
        // Prefix A, no date part and running number 01, so numbers come out as A01, A02 and so on.
        IniWriteString("Main", "DeliveryNOPreCustom", "A");
        IniWriteString("Main", "DeliveryNOPreDate", "0");
        IniWriteString("Main", "DeliveryNOBeginNum", "01");
        QVERIFY(AddDeliveryNote(sampleNote("A01")));
        QString error;
        // A01 is taken, so the note goes in as A02 with no error.
        QCOMPARE(AddNewDeliveryNote(sampleNote("A01"), &error).value_or("?"),
                 QString("A02")); // taken: the next
        QVERIFY(error.isEmpty());

        // No running number: no number can be made, and nothing is stored.
        IniWriteString("Main", "DeliveryNOPreCustom", "");
        IniWriteString("Main", "DeliveryNOBeginNum", "");
        // With neither prefix nor running number no number can be made, and the error points at
        // Config.ini.
        QVERIFY(!AddNewDeliveryNote(sampleNote(""), &error));
        QVERIFY2(error.contains("Config.ini"), qPrintable(error));

        // A settings file that cannot be read (here a folder in its place) stores no note.
        const QString config = env.dataPath("Config.ini");
        QVERIFY(QFile::remove(config));
        QVERIFY(QDir().mkdir(config));
        error.clear();
        QVERIFY(!AddNewDeliveryNote(sampleNote("B1"), &error));
        QVERIFY2(error.startsWith("无法读取设置文件") && error.contains("Config.ini"), qPrintable(error));
        // Only A01 and A02 were ever stored.
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryMain").toInt(), 2);
    }

    void freeNumberSkipsTakenOnes()
    {
        TTestEnv env;
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        IniWriteString("Main", "DeliveryNOPreCustom", "A");
        IniWriteString("Main", "DeliveryNOPreDate", "0");
        IniWriteString("Main", "DeliveryNOBeginNum", "0001");
        // A free number comes back as given, even with another prefix.
        QCOMPARE(FreeDeliveryNO("X9"), QString("X9"));
        for (const char *no : {"A0001", "A0002", "A0003"})
            QVERIFY(AddDeliveryNote(sampleNote(no)));
        // A0001 to A0003 are taken, so A0004 is returned. The running number in Config.ini moves
        // to 0004, which GetDeliveryNO then uses.
        QCOMPARE(FreeDeliveryNO("A0001"), QString("A0004"));
        QCOMPARE(IniReadString("Main", "DeliveryNOBeginNum", ""), QString("0004"));
        QCOMPARE(GetDeliveryNO(), QString("A0004"));
    }

    // The run of taken numbers from the stored running number is skipped with one
    // query; gaps, other prefixes, letter case and a running number that grows a
    // digit are where such a query goes wrong.
    void firstFreeRunningNumber_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("free");
        QTest::newRow("a run") << QStringList{"A0001", "A0002", "A0003"} << "A"
                               << "0001"
                               << "0004";
        // 0001 and 0002 are taken, so 0003 is the answer even though 0004 and 0005 are taken after
        // it.
        QTest::newRow("first gap, not the end") << QStringList{"A0001", "A0002", "A0004", "A0005"} << "A"
                                                << "0001"
                                                << "0003";
        // B0002, AB0002 and A00002 do not make A0002 taken: they have another prefix or one digit
        // too many.
        QTest::newRow("other prefixes ignored") << QStringList{"A0001", "B0002", "AB0002", "A00002"} << "A"
                                                << "0001"
                                                << "0002";
        // a0001 counts as A0001, so the run is 0001 to 0002 and 0003 is free.
        QTest::newRow("prefix in other case") << QStringList{"a0001", "A0002"} << "A"
                                              << "0001"
                                              << "0003";
        // After 99 comes 100, one digit longer.
        QTest::newRow("runs over a digit") << QStringList{"A98", "A99"} << "A"
                                           << "98"
                                           << "100";
        // X2612120003 has another date in its prefix, so 0003 under X261213 is free.
        QTest::newRow("date prefix") << QStringList{"X2612130001", "X2612130002", "X2612120003"} << "X261213"
                                     << "0001"
                                     << "0003";
    }
    void firstFreeRunningNumber()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, prefix);
        QFETCH(QString, begin);
        QFETCH(QString, free);
        TTestEnv env;
        for (const QString &no : taken)
            QVERIFY(AddDeliveryNote(sampleNote(no)));
        const bool beginTaken = DeliveryNOExists(prefix + begin);
        const std::optional<QString> found = FirstFreeRunningNumber(prefix, begin);
        // Asked only from a taken number on; from a free one the caller keeps it.
        if (beginTaken) {
            QVERIFY(found);
            QCOMPARE(*found, free);
        }
        // A running number with a letter, or one of thirty nines, gives no answer.
        QVERIFY(!FirstFreeRunningNumber(prefix, "12a"));
        QVERIFY(!FirstFreeRunningNumber(prefix, QString(30, '9')));
    }

    void restartedRunningNumberFindsTheEndOfALongRun()
    {
        TTestEnv env;
        IniWriteString("Main", "DeliveryNOPreCustom", "R");
        IniWriteString("Main", "DeliveryNOPreDate", "0");
        IniWriteString("Main", "DeliveryNOBeginNum", "000001");
        TTransaction write;
        // Zero-padded to six digits, R000001 to R003000, all in one transaction.
        for (int i = 1; i <= 3000; ++i)
            QVERIFY(InsertSql("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate) VALUES (?, ?)",
                              {QString("R%1").arg(i, 6, 10, QChar('0')), "2026-12-13 09:00:00"}));
        QVERIFY(write.commit());
        // The first free number after the whole run, which is also written back as the running
        // number.
        QCOMPARE(FreeDeliveryNO("R000001"), QString("R003001"));
        QCOMPARE(IniReadString("Main", "DeliveryNOBeginNum", ""), QString("003001"));
    }

    void changeKeepsNumberAndMovesToTop()
    {
        TTestEnv env;
        QVERIFY(AddDeliveryNote(sampleNote("N1")));
        QVERIFY(AddDeliveryNote(sampleNote("N2")));
        // The note passed is numbered "ignored", but it replaces N1 and keeps that number.
        TDeliveryNote changed = sampleNote("ignored");
        changed.Lines = {{"唯一行", "", 200_cents, 50_cents, 100_cents, ""}};
        QVERIFY(ReplaceDeliveryNote("N1", changed));
        // N1 now lists above N2 although it was added first.
        QCOMPARE(ListedDeliveryNOs(TDeliveryFilter::All), (QStringList{"N1", "N2"}));
        QCOMPARE(LoadDeliveryNote("N1")->Lines.size(), 1);
        // The new lines are numbered from 1 again.
        QCOMPARE(GetFirstValue("SELECT [index] FROM tb_DeliveryDetail WHERE DeliveryNO = 'N1'").toInt(), 1);
    }

    void failedChangeKeepsTheOldNote()
    {
        TTestEnv env;
        QVERIFY(AddDeliveryNote(sampleNote("N1")));
        // Make every line insert fail.
        QSqlQuery trigger(Database());
        // RAISE(ABORT) makes every line insert fail, so the replacement cannot complete; the old
        // note and its two lines must remain.
        QVERIFY(trigger.exec("CREATE TRIGGER no_lines BEFORE INSERT ON tb_DeliveryDetail BEGIN "
                             "SELECT RAISE(ABORT, 'disk full'); END"));
        QVERIFY(!ReplaceDeliveryNote("N1", sampleNote("N1")));
        const auto old = LoadDeliveryNote("N1");
        QVERIFY(old);
        QCOMPARE(old->Lines.size(), 2);
        QCOMPARE(ListedDeliveryNOs(TDeliveryFilter::All), QStringList{"N1"});
    }

    void deleteOneAndMany()
    {
        TTestEnv env;
        for (const char *no : {"1", "2", "3"})
            QVERIFY(AddDeliveryNote(sampleNote(no)));
        QVERIFY(DeleteDelivery("2"));
        // Deleting an already deleted number reports false.
        QVERIFY(!DeleteDelivery("2"));
        // Newest first: 3 above 1.
        QCOMPARE(ListedDeliveryNOs(TDeliveryFilter::All), (QStringList{"3", "1"}));
        QVERIFY(DeleteDeliveries({"1", "3"}));
        // The deleted notes' lines are gone from tb_DeliveryDetail as well.
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryDetail").toInt(), 0);
        QVERIFY(AddDeliveryNote(sampleNote("4")));
        // The unknown number makes the whole call fail, and "4" stays.
        QVERIFY(!DeleteDeliveries({"4", "missing"})); // all or none
        QCOMPARE(ListedDeliveryNOs(TDeliveryFilter::All), QStringList{"4"});
    }

    void filtersAtTheirBoundaries_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("today");
        QTest::addColumn<QStringList>("month");
        // Notes: jan31 23:59:59, feb1 00:00:00, feb29 23:59:59 (2028 is a leap year), mar1 00:00:00
        QTest::newRow("31 January") << QDateTime(QDate(2028, 1, 31), QTime(12, 0)) << QStringList{"jan31"}
                                    << QStringList{"jan31"};
        // At midnight on 1 February only feb1 counts as today. jan31 at 23:59:59 falls outside the
        // month, and feb29, still in February, lists above feb1 as the later note.
        QTest::newRow("1 February") << QDateTime(QDate(2028, 2, 1), QTime(0, 0)) << QStringList{"feb1"}
                                    << QStringList{"feb29", "feb1"};
        // Late on 29 February feb1 is no longer today, and mar1 is outside the month in every row.
        QTest::newRow("29 February") << QDateTime(QDate(2028, 2, 29), QTime(23, 0)) << QStringList{"feb29"}
                                     << QStringList{"feb29", "feb1"};
    }
    void filtersAtTheirBoundaries()
    {
        QFETCH(QDateTime, now);
        QFETCH(QStringList, today);
        QFETCH(QStringList, month);
        TTestEnv env;
        QVERIFY(AddDeliveryNote(sampleNote("jan31", QDateTime(QDate(2028, 1, 31), QTime(23, 59, 59)))));
        QVERIFY(AddDeliveryNote(sampleNote("feb1", QDateTime(QDate(2028, 2, 1), QTime(0, 0)))));
        QVERIFY(AddDeliveryNote(sampleNote("feb29", QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59)))));
        QVERIFY(AddDeliveryNote(sampleNote("mar1", QDateTime(QDate(2028, 3, 1), QTime(0, 0)))));
        Clock::setFixed(now);
        QCOMPARE(ListedDeliveryNOs(TDeliveryFilter::Today), today);
        QCOMPARE(ListedDeliveryNOs(TDeliveryFilter::ThisMonth), month);
        // The count of all notes does not depend on the clock.
        QCOMPARE(CountDeliveries(TDeliveryFilter::All), 4);
    }

    void listModelShowsNewestFirst()
    {
        TTestEnv env;
        QVERIFY(AddDeliveryNote(sampleNote("M1", QDateTime(QDate(2026, 12, 13), QTime(0, 0)))));
        QVERIFY(AddDeliveryNote(sampleNote("M2")));
        TDeliveryListModel model;
        QVERIFY(model.refresh(TDeliveryFilter::All));
        QCOMPARE(model.totalCount(), 2);
        QCOMPARE(model.columnCount(), 10);
        // Column 0 is a row number counted from 1, not a stored field.
        QCOMPARE(model.data(model.index(0, 0)).toInt(), 1);
        QCOMPARE(model.deliveryNOAt(0), QString("M2"));
        QCOMPARE(model.data(model.index(0, 2)).toString(), QString("2026-12-13 09:30:00"));
        // A note stored at midnight shows its date without a time.
        QCOMPARE(model.data(model.index(1, 2)).toString(), QString("2026-12-13")); // midnight
        // The amount is shown with two decimals and right-aligned.
        QCOMPARE(model.data(model.index(0, 3)).toString(), QString("1.38"));
        QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QString("联 系 人"));
        QCOMPARE(model.data(model.index(0, 3), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);
        // The lookup ignores letter case and gives -1 for an unknown number.
        QCOMPARE(model.rowOfDeliveryNO("m1"), 1);
        QCOMPARE(model.rowOfDeliveryNO("none"), -1);
    }

    // The list holds a few pages of rows however far it is scrolled, and each
    // page, reached in any order, holds the rows the full query gives there.
    void listModelPagesThroughThousandsOfNotes_data()
    {
        QTest::addColumn<int>("filter");
        QTest::newRow("all") << int(TDeliveryFilter::All);
        QTest::newRow("today") << int(TDeliveryFilter::Today);
        QTest::newRow("this month") << int(TDeliveryFilter::ThisMonth);
    }
    void listModelPagesThroughThousandsOfNotes()
    {
        QFETCH(int, filter);
        TTestEnv env;
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(18, 0)));
        {
            // Each date is 13 December minus (i * 7) % 60 days: i = 1 is 7 days back and i = 9 is
            // 63 % 60 = 3 days back, so dates do not follow key order.
            TTransaction write;
            // 3 000 notes over 60 days, dates not in key order, with deleted keys between.
            for (int i = 0; i < 3000; ++i)
                QVERIFY(InsertSql(
                    "INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, TotalMoney) VALUES (?, ?, ?)",
                    {QString("N%1").arg(i, 5, 10, QChar('0')),
                     StoredDateText(QDateTime(QDate(2026, 12, 13).addDays(-((i * 7) % 60)), QTime(9, 0))),
                     i}));
            // Removes every thirteenth ID so that keys have gaps.
            QVERIFY(ExecSql("DELETE FROM tb_DeliveryMain WHERE ID % 13 = 0"));
            QVERIFY(write.commit());
        }
        // The plain query gives the reference list that the model is checked against.
        const QStringList expected = ListedDeliveryNOs(TDeliveryFilter(filter));
        QVERIFY(expected.size() > 0);
        TDeliveryListModel model;
        QVERIFY(model.refresh(TDeliveryFilter(filter)));
        QCOMPARE(model.rowCount(), expected.size());
        // Jumps to the end, the middle, the start, then walks back and forth.
        const int n = int(expected.size());
        // Since 7 and 60 share no factor, only multiples of 60 fall on 13 December, so "today"
        // holds at most 50 rows and jumps such as n / 3 + 200 run past the end.
        QList<int> rows = {n - 1, n / 2, 0, n / 3, n / 3 - 1, n / 3 + 200, 2 * n / 3, n - 130, 129, 1, n - 1};
        for (int row = 0; row < n; row += 37)
            rows.append(row);
        for (int row = n - 1; row >= 0; row -= 53)
            rows.append(row);
        for (int row : rows) {
            // Clamping pulls rows that are too large, or the -1 that n / 3 - 1 gives for n below
            // 3, back into range.
            row = std::clamp(row, 0, n - 1);
            QCOMPARE(model.deliveryNOAt(row), expected[row]);
            // After every access the model may keep no more than kKeptPages pages.
            QVERIFY(model.keptPageCount() <= TDeliveryListModel::kKeptPages);
        }
        const QString middle = expected[n / 2];
        // The lookup by number works on a row that was never fetched near it, with the number in
        // lower case.
        QCOMPARE(model.rowOfDeliveryNO(middle.toLower()), n / 2);
        QCOMPARE(model.rowOfDeliveryNO("none"), -1);
    }

    // The count of every note is kept between refreshes; each kind of write must
    // leave it equal to the table's.
    void keptCountFollowsEveryWrite()
    {
        TTestEnv env;
        // The reference count, read straight from the table each time.
        auto counted = [] { return GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryMain").toInt(); };
        auto check = [&](const char *step) {
            QVERIFY2(CountDeliveries(TDeliveryFilter::All) == counted(), step);
        };
        check("empty");
        QVERIFY(AddDeliveryNote(sampleNote("K1")));
        check("added");
        QString error;
        // K1 is taken, so the note is stored under another number and the count rises.
        QVERIFY(AddNewDeliveryNote(sampleNote("K1"), &error)); // taken: stored under a free number
        check("added under a free number");
        QVERIFY(!AddDeliveryNote(sampleNote("K1"))); // refused
        check("refused");
        QVERIFY(ReplaceDeliveryNote("K1", sampleNote("K1")));
        check("changed");
        // Replacing a number with no note adds it.
        QVERIFY(ReplaceDeliveryNote("K9", sampleNote("K9"))); // nothing to replace: added
        check("changed a missing note");
        QVERIFY(DeleteDelivery("K9"));
        check("deleted");
        // The unknown number refuses the whole delete, so K1 stays and the count must not drop.
        QVERIFY(!DeleteDeliveries({"K1", "none"}));
        check("delete of a missing note refused");
        // A raw insert that goes round the delivery functions.
        QVERIFY(InsertSql(
            "INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate) VALUES ('F1', '2026-12-13 08:00:00')"));
        check("written elsewhere in the program");
        {
            // A second named connection to the same file writes behind the main connection.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(Database().databaseName());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec("DELETE FROM tb_DeliveryMain WHERE DeliveryNO = 'F1'"));
            other.close();
        }
        // The braces ended `other` and the query first, as Qt needs no object still using a
        // connection when it is removed.
        QSqlDatabase::removeDatabase("other");
        check("written by another connection");
        // Deletes whatever the list holds, leaving 0.
        QVERIFY(DeleteDeliveries(ListedDeliveryNOs(TDeliveryFilter::All)));
        check("all deleted");
        QCOMPARE(CountDeliveries(TDeliveryFilter::All), 0);
    }

    void productSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("codes");
        // Blanks are trimmed and letter case ignored: "ab" matches abc, xAB and ab-c, newest
        // first.
        QTest::newRow("ab either case, either column") << "  ab " << QStringList{"P4", "P2", "P1"};
        QTest::newRow("empty lists all newest first") << "" << QStringList{"P5", "P4", "P3", "P2", "P1"};
        // A quote is matched as a character and does not break the SQL.
        QTest::newRow("quote") << "'" << QStringList{"P3"};
        // Here "%" is a wildcard: a%c matches abc and ab-c.
        QTest::newRow("percent is a wildcard") << "a%c" << QStringList{"P4", "P1"};
        QTest::newRow("chinese") << "螺丝" << QStringList{"P5"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void productSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, codes);
        TTestEnv env;
        addProduct("P1", "abc", 1);
        addProduct("P2", "xAB", 2.5);
        addProduct("P3", "O'Neil", 3);
        addProduct("P4", "ab-c", 4);
        addProduct("P5", "螺丝 M6", 0.125);
        bool ok = false;
        QStringList found;
        const auto hits = SearchProducts(search, &ok);
        for (const auto &hit : hits)
            found << hit.Code;
        QVERIFY(ok);
        QCOMPARE(found, codes);
        if (search.isEmpty()) {
            // 0.125 shows as 0.13 and 2.5 as 2.50; hits[3] is P2 in the newest-first list.
            QCOMPARE(hits.first().Price, QString("0.13"));
            QCOMPARE(hits[3].Price, QString("2.50"));
        }
    }

    void namesAndCustomers()
    {
        TTestEnv env;
        // 31 remarks, one more than the list holds.
        for (int i = 1; i <= 31; ++i)
            QVERIFY(InsertSql("INSERT INTO tb_Remark (Name) VALUES (?)", {QString("R%1").arg(i)}));
        const QStringList newest = NewestNames(TNameList::Remark);
        // Only the 30 newest: R31 first, R1 dropped.
        QCOMPARE(newest.size(), 30);
        QCOMPARE(newest.first(), QString("R31"));
        QVERIFY(!newest.contains("R1"));
        // The name check ignores letter case.
        QVERIFY(NameExists(TNameList::Remark, "r5"));

        QVERIFY(InsertCustomer({0, "KH1", "甲公司", "甲", "1", "A"}));
        QVERIFY(InsertCustomer({0, "KH2", "乙公司", "乙", "2", "B"}));
        // A second customer with code KH2 is accepted.
        QVERIFY(InsertCustomer({0, "KH2", "丙公司", "丙", "3", "C"}));
        // The code is trimmed and matched without regard to case.
        QCOMPARE(FindCustomerByCodeOrName(" kh1 ")->CustomerName, QString("甲公司"));
        QCOMPARE(FindCustomerByCodeOrName("乙公司")->CustomerAddress, QString("B"));
        // Two customers share KH2, so no customer is returned.
        QVERIFY(!FindCustomerByCodeOrName("KH2")); // shared code: no choice
        QVERIFY(!FindCustomerByCodeOrName("nobody"));
    }

    // The list's search: every field a clerk remembers, letter case of A–Z
    // ignored, "%" and "_" as plain characters, binned notes never found.
    void searchFindsNotesByEveryField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found"); // newest first
        QTest::newRow("part of a number") << "1001" << QStringList{"A-1001"};
        QTest::newRow("customer") << "华强" << QStringList{"C-3003", "A-1001"};
        QTest::newRow("customer, other case") << "acme" << QStringList{"B-2002"};
        QTest::newRow("contact") << "李雷" << QStringList{"A-1001"};
        QTest::newRow("phone") << "8888" << QStringList{"A-1001"};
        QTest::newRow("remark") << "加急" << QStringList{"A-1001"};
        QTest::newRow("product of any line") << "垫片" << QStringList{"A-1001"};
        QTest::newRow("product, other case") << "widget" << QStringList{"B-2002"};
        QTest::newRow("binned note's product") << "M8" << QStringList{};
        QTest::newRow("percent sign") << "%" << QStringList{"B-2002"};
        QTest::newRow("underscore") << "_" << QStringList{"B-2002"};
        QTest::newRow("backslash") << "\\" << QStringList{"C-3003"};
        QTest::newRow("a quote") << "O'" << QStringList{"C-3003"};
        QTest::newRow("blanks around") << "  Bob  " << QStringList{"B-2002"};
        QTest::newRow("nothing typed") << "" << QStringList{"C-3003", "B-2002", "A-1001"};
        QTest::newRow("no match") << "不存在" << QStringList{};
    }
    void searchFindsNotesByEveryField()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        TTestEnv env;
        auto note = [](const QString &no, const QString &customer, const QString &contact,
                       const QString &phone, const QString &remark, const QStringList &products) {
            // Each note replaces sampleNote's customer fields and lines; the address is cleared so
            // it cannot match anything.
            TDeliveryNote n = sampleNote(no);
            n.CustomerName = customer;
            n.CustomerRealName = contact;
            n.CustomerPhone = phone;
            n.CustomerAddress = QString();
            n.Remark = remark;
            n.Lines.clear();
            for (const QString &p : products)
                n.Lines.append({p, "个", 100_cents, 100_cents, 100_cents, ""});
            QVERIFY(AddDeliveryNote(n));
        };
        note("A-1001", "华强电子", "李雷", "0755-8888", "加急", {"螺丝 M6", "垫片"});
        // D-4004 shares A-1001's customer and is then binned, so "华强" finds only A-1001 and
        // C-3003.
        note("D-4004", "华强电子", "", "", "", {"螺丝 M8"});
        note("B-2002", "Acme Trading", "Bob", "139 0000", "100% 现金", {"Widget_X"});
        // The backslash in this customer name is found as a plain character.
        note("C-3003", "华强北 O'Neil\\五金", "", "", "", {"Bolt"});
        QVERIFY(DeleteDelivery("D-4004")); // in the bin: never found
        TDeliveryQuery query;
        query.text = text;
        QCOMPARE(FindDeliveryNOs(query), found);
        bool ok = false;
        // Counting with the same query gives the list's size and sets ok.
        QCOMPARE(CountDeliveries(query, &ok), int(found.size()));
        QVERIFY(ok);
        // On the file the index finds them, on a server the conditions do.
        QCOMPARE(FindDeliveryKeys(query).has_value(), !text.trimmed().isEmpty() && !Engine::IsServer());
        TDeliveryListModel model;
        // The model, refreshed with the query, must list the same notes in the same order.
        QVERIFY(model.refresh(query));
        QStringList listed;
        for (int row = 0; row < model.rowCount(); ++row)
            listed << model.deliveryNOAt(row);
        QCOMPARE(listed, found);
    }

    // The search index follows every write of notes: corrections, the bin,
    // other programs on the file; a file without it gets it filled at opening.
    void searchIndexFollowsEveryWrite()
    {
        TTestEnv env;
        if (Engine::IsServer())
            QSKIP("the index is the file's");
        // Looks up each key the index returns, turns it into a note number, and marks the result
        // when FindDeliveryNOs disagrees.
        auto found = [](const QString &text) {
            TDeliveryQuery query;
            query.text = text;
            const auto keys = FindDeliveryKeys(query);
            QStringList numbers;
            // With no keys, value_or looks up ID -1, which gives one empty number.
            for (qint64 key : keys.value_or(QList<qint64>{-1}))
                numbers
                    << GetFirstValue("SELECT DeliveryNO FROM tb_DeliveryMain WHERE ID = ?", {key}).toString();
            // The index and the note tables themselves agree.
            return numbers == FindDeliveryNOs(query) ? numbers : QStringList{"disagree"} + numbers;
        };
        TDeliveryNote note = sampleNote("I1");
        note.Lines = {{"旧产品", "个", 100_cents, 100_cents, 100_cents, ""}};
        QVERIFY(AddDeliveryNote(note));
        note.Lines = {{"新产品", "个", 100_cents, 100_cents, 100_cents, ""}};
        note.CustomerName = "Zeta 公司";
        // The replacement must drop the old product from the index and add the new product and
        // customer.
        QVERIFY(ReplaceDeliveryNote("I1", note));
        QCOMPARE(found("旧产品"), QStringList{});
        QCOMPARE(found("新产品"), QStringList{"I1"});
        QCOMPARE(found("zeta"), QStringList{"I1"});
        // A binned note leaves the index, and restoring it puts it back.
        QVERIFY(DeleteDelivery("I1"));
        QCOMPARE(found("新产品"), QStringList{});
        QVERIFY(RestoreBinnedNotes({BinnedNotes().first().BinID}).ok);
        QCOMPARE(found("新产品"), QStringList{"I1"});
        // Another program writes to the file.
        QVERIFY(InsertSql("INSERT INTO tb_DeliveryMain (DeliveryNO, CustomerName) VALUES ('I2', '别处')"));
        QVERIFY(InsertSql("INSERT INTO tb_DeliveryDetail (DeliveryNO, Product) VALUES ('I2', '新产品 B')"));
        // Both raw inserts, made without the delivery functions, already reach the index, so I2 is
        // found by its line's product.
        QCOMPARE(found("新产品"), (QStringList{"I2", "I1"}));
        // A file whose index is gone gets it again, filled from the notes.
        for (const char *sql : {"DROP TRIGGER tr_Search_LineAdded", "DROP TABLE tb_DeliverySearch"})
            QVERIFY(GetQuery(sql).isActive());
        // With the table gone there are no keys, the ID -1 lookup gives "", and that single ""
        // differs from FindDeliveryNOs, hence "disagree".
        QCOMPARE(found("新产品"), (QStringList{"disagree", ""})); // no index: nothing from it
        CloseDatabase();
        // Reopening recreates the index and fills it from the stored notes, I2 included.
        QVERIFY(OpenDatabase());
        QCOMPARE(found("新产品"), (QStringList{"I2", "I1"}));
        QCOMPARE(found("别处"), QStringList{"I2"});
    }

    // The search works with the filter and a range of days, both ends included.
    void searchWithDatesAndFilter()
    {
        TTestEnv env;
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(12, 0)));
        const QList<std::pair<const char *, QDateTime>> notes = {
            {"N1", QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59))},
            {"N2", QDateTime(QDate(2026, 12, 1), QTime(0, 0))},
            {"N3", QDateTime(QDate(2026, 12, 13), QTime(8, 0))},
            {"X4", QDateTime(QDate(2026, 12, 13), QTime(9, 0))}};
        for (const auto &[no, when] : notes)
            QVERIFY(AddDeliveryNote(sampleNote(no, when)));
        TDeliveryQuery query;
        // "n" matches N1 to N3 by number and X4 through sampleNote's customer name, which contains
        // an n.
        query.text = "n";
        query.from = QDate(2026, 11, 30);
        query.to = QDate(2026, 12, 1);
        // N1 at 23:59:59 on the first day is included, so both ends cover whole days.
        QCOMPARE(FindDeliveryNOs(query), (QStringList{"N2", "N1"}));
        query.filter = TDeliveryFilter::ThisMonth;
        // Adding ThisMonth (December) to the range leaves only N2.
        QCOMPARE(FindDeliveryNOs(query), QStringList{"N2"});
        query.from = QDate();
        query.to = QDate();
        query.filter = TDeliveryFilter::Today;
        // Today's notes, X4 and N3, newest first.
        QCOMPARE(FindDeliveryNOs(query), (QStringList{"X4", "N3"}));
        query.text = "n3";
        QCOMPARE(FindDeliveryNOs(query), QStringList{"N3"});
        query.text.clear();
        query.customer = "o'brien 商行"; // the whole name, letter case ignored
        QCOMPARE(FindDeliveryNOs(query), (QStringList{"X4", "N3"}));
        query.customer = "O'Brien";
        QCOMPARE(FindDeliveryNOs(query), QStringList{});
        Clock::setFixed(QDateTime());
    }

    // A deleted note lies in the bin with its lines until it is restored under
    // its number, or the bin is emptied; its number is free meanwhile.
    void binKeepsDeletedNotes()
    {
        TTestEnv env;
        // DeletedBy below shows the second of these fields.
        SetCurrentUser({"admin", "管理者", "管理员"});
        for (const char *no : {"B1", "B2", "B3"})
            QVERIFY(AddDeliveryNote(sampleNote(no)));
        QVERIFY(DeleteDeliveries({"B1", "B3"}));
        QCOMPARE(ListedDeliveryNOs(TDeliveryFilter::All), QStringList{"B2"});
        // Only B2's two lines remain in the live table.
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryDetail").toInt(), 2);
        const QList<TBinnedNote> binned = BinnedNotes();
        QCOMPARE(binned.size(), 2);
        QCOMPARE(binned[0].DeliveryNO, QString("B3"));
        QCOMPARE(binned[0].DeletedBy, QString("管理者"));
        QCOMPARE(binned[0].TotalMoney, 138_cents);
        // B1's two lines sit in the bin under its BinID.
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryDetailBin WHERE BinID = ?", {binned[1].BinID})
                     .toInt(),
                 2);
        // Binned notes are not counted.
        QCOMPARE(CountDeliveries(TDeliveryFilter::All), 1);

        // B3's number is taken again meanwhile: B3 stays in the bin, B1 comes back whole.
        QVERIFY(AddDeliveryNote(sampleNote("B3")));
        // Both are restored in one call: ok stays true even though B3 could not come back, and B3
        // is reported in numberTaken.
        const TBinRestoreResult result = RestoreBinnedNotes({binned[0].BinID, binned[1].BinID});
        QVERIFY(result.ok);
        QCOMPARE(result.restored, QStringList{"B1"});
        QCOMPARE(result.numberTaken, QStringList{"B3"});
        const auto restored = LoadDeliveryNote("B1");
        QVERIFY(restored);
        QCOMPARE(restored->Lines.size(), 2);
        QCOMPARE(restored->Lines[1].Product, QString("垫片"));
        // The restored note keeps its original date.
        QCOMPARE(restored->DeliveryDate, sampleNote("B1").DeliveryDate);
        // B1, B2 and the new B3.
        QCOMPARE(CountDeliveries(TDeliveryFilter::All), 3);
        QCOMPARE(BinnedNotes().size(), 1);

        // Emptying the bin removes its lines too.
        QVERIFY(EmptyBin());
        QVERIFY(BinnedNotes().isEmpty());
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryDetailBin").toInt(), 0);
        QVERIFY(EmptyBin());                        // an empty bin empties without complaint
        // The unknown number refuses the delete, so B2 stays and nothing goes into the bin.
        QVERIFY(!DeleteDeliveries({"B2", "gone"})); // all or none
        QVERIFY(DeliveryNOExists("B2"));
        QVERIFY(BinnedNotes().isEmpty());
        ClearCurrentUser();
    }
};

QTEST_GUILESS_MAIN(TestDelivery)
#include "tst_delivery.moc"
