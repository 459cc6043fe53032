/*
 * Tests the report expression engine and its value formatters with Qt Test's data-driven pattern,
 * where each `_data` slot fills a table of rows and the slot of the same name runs once per row.
 * `initTestCase` builds one shared in-memory report (`m_data`). `scope(row)` then wraps that
 * report in a `TExpressionScope` with a fixed current row, page numbers, clock and band resolver,
 * so that text expansion, aggregates and date functions give repeatable output. The later slots
 * call the formatting functions directly on plain values.
 */
#include "report/ReportExpression.h"
#include "report/ReportFormat.h"

#include <QtTest>

// The expression language of memo texts and the number and date formats.
class TestReportExpression : public QObject
{
    Q_OBJECT

    TReportData m_data;

    // Three note lines (the third without quantity and price) and the print settings.
    static TReportData sampleData()
    {
        // The rows of set `d` repeat the header fields (`mDeliveryNO`, `mDeliveryDate`,
        // `mTotalMoney`) next to the line fields. `mTotalMoney` 2.31 equals the sum of the
        // subtotals: 0.3 + 2.01.
        TReportData data;
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
        // The third line holds null QVariants for quantity, price and subtotal. The empty-field
        // cases rely on this: they read `dNum` at row 2 and expect "" or treat it as zero.
        const QList<QVariantList> lines = {
            {1, "螺丝 M6", "个", 3.0, 0.1, 0.3},
            {2, "垫片", "盒", 2.0, 1.005, 2.01},
            {3, "备注行", "", QVariant(), QVariant(), QVariant()},
        };
        for (const QVariantList &l : lines) {
            QVariantMap row;
            row["mDeliveryNO"] = "SH0001";
            row["mDeliveryDate"] = when;
            row["mCustomerName"] = "王五";
            row["mTotalMoney"] = 2.31;
            row["dIndex"] = l[0];
            row["dProduct"] = l[1];
            row["dProUnit"] = l[2];
            row["dNum"] = l[3];
            row["dPrice"] = l[4];
            row["dSubTotal"] = l[5];
            data.dataSets["d"].append(row);
        }
        // Set `s` has a single row, so `[s.DeliveryTitle]` resolves even when the current row of
        // `d` is 2, as in the "other data set" case.
        data.dataSets["s"].append(
            QVariantMap{{"id", 1}, {"DeliveryTitle", "星光五金"}, {"BottomRemark", "谢谢"}});
        // Subscripting alone registers `empty` as a data set with no rows. `[empty."anything"]`
        // therefore yields "" without error, while an unknown set name such as `x` is reported as
        // an error.
        data.dataSets["empty"];
        return data;
    }

    // Builds a scope over `m_data` with the current row of `d` set to `row`. `Line#` is `row + 1`,
    // so row 1 prints "2.". `now` is fixed, so `[Date]` gives 2024-12-31 and `Date + 1` gives
    // 2025-01-01.
    TExpressionScope scope(int row = 0) const
    {
        TExpressionScope s;
        // The scope holds a pointer, not a copy. `m_data` must stay alive and filled for as long
        // as any scope built here is in use.
        s.data = &m_data;
        s.rows.insert("d", row);
        s.page = 2;
        s.totalPages = 3;
        s.line = row + 1;
        s.now = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58));
        // Aggregates without a band argument use this band. For example, `SUM(<d."dNum">)` sums
        // rows 0..2 of `d`: 3 + 2 + empty = 5.
        s.defaultBand = "MasterData1";
        // Band resolver: it matches only "MasterData1", case-insensitively, mapping it to data set
        // `d` rows 0, 1 and 2. Any other band name returns false, which the "unknown band" case
        // expects as an error naming the band.
        s.bandRows = [](const QString &band, QString *dataSet, QList<int> *rows) {
            if (band.compare("MasterData1", Qt::CaseInsensitive) != 0)
                return false;
            *dataSet = "d";
            *rows = {0, 1, 2};
            return true;
        };
        return s;
    }

private Q_SLOTS:
    // Qt Test runs this once before every other slot, so `m_data` is filled before any `scope()`
    // call reads through its pointer.
    void initTestCase() { m_data = sampleData(); }

    // Each row gives a template text, the current row of `d`, and the exact expanded text. `texts`
    // also requires that no error is reported.
    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain text") << "送货单" << 0 << "送货单";
        QTest::newRow("field") << "[d.\"dProduct\"]" << 0 << "螺丝 M6";
        QTest::newRow("field in text")
            << "品名：[d.\"dProduct\"]（[d.\"dProUnit\"]）" << 1 << "品名：垫片（盒）";
        // Angle brackets read a field inside arithmetic. At row 1, `dNum` is 2, so 2 * 2 = 4.
        QTest::newRow("angle field") << "[<d.\"dNum\"> * 2]" << 1 << "4";
        QTest::newRow("names without case") << "[D.\"DPRODUCT\"]" << 0 << "螺丝 M6";
        QTest::newRow("unquoted field") << "[s.DeliveryTitle]" << 0 << "星光五金";
        QTest::newRow("other data set") << "[s.\"DeliveryTitle\"]送货单" << 2 << "星光五金送货单";
        // A double field prints at its full value, "1.005", not rounded to two places.
        QTest::newRow("number as text") << "[d.\"dPrice\"]" << 1 << "1.005";
        QTest::newRow("integer field") << "[d.\"dIndex\"]" << 2 << "3";
        QTest::newRow("date field") << "[d.\"mDeliveryDate\"]" << 0 << "2024-03-05 14:07:09";
        QTest::newRow("empty field") << "[d.\"dNum\"]" << 2 << "";
        QTest::newRow("arithmetic") << "[(1 + 2) * 3 - 4 / 2]" << 0 << "7";
        // Unary minus binds to the field before the addition: -3 + 1 = -2.
        QTest::newRow("unary minus") << "[-<d.\"dNum\"> + 1]" << 0 << "-2";
        // `div` is integer division and `mod` the remainder. The two brackets give "3" and "1",
        // which appear side by side as "31".
        QTest::newRow("div and mod") << "[7 div 2][7 mod 2]" << 0 << "31";
        // An empty operand makes the whole product empty rather than an error, so only the
        // surrounding "x" and "y" remain.
        QTest::newRow("empty in arithmetic") << "x[<d.\"dNum\"> * <d.\"dPrice\">]y" << 2 << "xy";
        // The sum is printed as "0.3" and not with the binary tail of 0.30000000000000004.
        QTest::newRow("no binary dust") << "[0.1 + 0.2]" << 0 << "0.3";
        // `#13#10` are character codes joined into the string; the expected text ends in a
        // carriage return and line feed.
        QTest::newRow("concatenation") << "['No.' + <d.\"mDeliveryNO\"> + #13#10]" << 0 << "No.SH0001\r\n";
        QTest::newRow("quote in string") << "['it''s']" << 0 << "it's";
        QTest::newRow("bracket in string") << "['[x]']" << 0 << "[x]";
        QTest::newRow("comparison") << "[IIF(<d.\"dNum\"> > 2, 'many', 'few')]" << 0 << "many";
        QTest::newRow("comparison false") << "[IIF(<d.\"dNum\"> >= 3, 'many', 'few')]" << 1 << "few";
        QTest::newRow("empty equals zero") << "[IIF(<d.\"dNum\"> = 0, '-', <d.\"dNum\">)]" << 2 << "-";
        QTest::newRow("text comparison") << "[IIF(<d.\"dProUnit\"> <> '个', 'x', 'y')]" << 0 << "y";
        QTest::newRow("and or not") << "[IIF((1 < 2) and not (2 < 1) or False, 'yes', 'no')]" << 0 << "yes";
        // Only the chosen branch is evaluated. Evaluating `1 / 0` would report the
        // division-by-zero error that the `errors` table expects.
        QTest::newRow("IIF evaluates one branch") << "[IIF(True, 'ok', 1 / 0)]" << 0 << "ok";
        QTest::newRow("Copy") << "[Copy('abcdef', 2, 3)]" << 0 << "bcd";
        QTest::newRow("Copy Chinese") << "[Copy(<d.\"dProduct\">, 1, 2)]" << 0 << "螺丝";
        QTest::newRow("Trim") << "[Trim('  a b  ')]" << 0 << "a b";
        // `IntToStr(2.5)` rounds half away from zero to "3", and `dIndex` at row 1 is 2, giving
        // "32".
        QTest::newRow("IntToStr rounds") << "[IntToStr(2.5)][IntToStr(<d.\"dIndex\">)]" << 1 << "32";
        QTest::newRow("FloatToStr") << "[FloatToStr(<d.\"dPrice\"> * 2)]" << 1 << "2.01";
        // Rounding to two decimals goes half away from zero: 1234567.125 becomes 1,234,567.13.
        QTest::newRow("FormatFloat") << "[FormatFloat('#,##0.00', 1234567.125)]" << 0 << "1,234,567.13";
        QTest::newRow("FormatFloat empty field") << "[FormatFloat('0.00', <d.\"dNum\">)]" << 2 << "";
        QTest::newRow("FormatDateTime") << "[FormatDateTime('yyyy年mm月dd日 hh:nn', <d.\"mDeliveryDate\">)]"
                                        << 0 << "2024年03月05日 14:07";
        QTest::newRow("Date") << "[Date]" << 0 << "2024-12-31";
        QTest::newRow("Time") << "[Time]" << 0 << "23:59:58";
        QTest::newRow("Date arithmetic") << "[FormatDateTime('yyyy-mm-dd', Date + 1)]" << 0 << "2025-01-01";
        QTest::newRow("page variables") << "第[Page#]页 共[TotalPages#]页" << 0 << "第2页 共3页";
        QTest::newRow("page in angle brackets") << "[<Page#> + 1]" << 0 << "3";
        QTest::newRow("Line#") << "[Line#]." << 1 << "2.";
        // Text after `#n` is a number format applied to the value. Here `%2.2f` turns 1.005 into
        // "1.01".
        QTest::newRow("inline number format") << "[<d.\"dPrice\"> #n%2.2f]" << 1 << "1.01";
        QTest::newRow("inline FormatFloat pattern")
            << "[<d.\"dSubTotal\"> * 1000 #n#,##0.00]" << 1 << "2,010.00";
        QTest::newRow("inline date format") << "[<d.\"mDeliveryDate\"> #dyyyy/mm/dd]" << 0 << "2024/03/05";
        // `#b` gives the texts for true and false, separated by a comma. 3 > 2 is true, so the
        // first text is chosen.
        QTest::newRow("inline boolean format") << "[<d.\"dNum\"> > 2 #b是,否]" << 0 << "是";
        QTest::newRow("SUM") << "[SUM(<d.\"dSubTotal\">, MasterData1)]" << 0 << "2.31";
        // The expression is evaluated per row of the band and summed: 3 * 0.1 + 2 * 1.005 + empty
        // = 2.31.
        QTest::newRow("SUM formatted")
            << "[SUM(<d.\"dNum\"> * <d.\"dPrice\">, MasterData1) #n0.00]" << 0 << "2.31";
        QTest::newRow("SUM default band") << "[SUM(<d.\"dNum\">)]" << 0 << "5";
        // `COUNT` counts every row of the band, including the third line with empty values, so the
        // result is 3.
        QTest::newRow("COUNT") << "[COUNT(MasterData1)]行" << 0 << "3行";
        // `AVG` of 3 and 2 is 2.5, so the empty third row is left out of the average's count,
        // unlike `COUNT`.
        QTest::newRow("AVG MIN MAX") << "[AVG(<d.\"dNum\">, MasterData1)] [MIN(<d.\"dNum\">, MasterData1)] "
                                        "[MAX(<d.\"dNum\">, MasterData1)]"
                                     << 0 << "2.5 2 3";
        // After the aggregate walks rows 0..2, `[d."dNum"]` still reads the scope's row 1, which
        // is 2.
        QTest::newRow("aggregate keeps the row")
            << "[SUM(<d.\"dNum\">, MasterData1)]/[d.\"dNum\"]" << 1 << "5/2";
        // A `[` with no closing `]` is kept as literal text and is not reported as an error.
        QTest::newRow("unmatched bracket stays") << "50% [off" << 0 << "50% [off";
        // Row -1 is a blank row: every field, even an unknown one, expands to "" without setting
        // an error.
        QTest::newRow("blank row") << "[d.\"dProduct\"]|[d.\"NoSuchField\"]" << -1 << "|";
        QTest::newRow("empty data set") << "[empty.\"anything\"]" << 0 << "";
        // Out-of-range counts are clamped. `Copy('abc', 2, 1e300)` gives "bc", and a start of
        // -1e300 gives the whole text. The third call passes infinity minus infinity (IEEE NaN)
        // and still gives "abc".
        QTest::newRow("Copy beyond the ends")
            << "[Copy('abc', 2, 1e300)][Copy('abc', -1e300)][Copy('abc', 1e300 * 1e300 - 1e300 * 1e300)]" << 0
            << "bcabcabc";
        // 199 copies of "1+" plus a final "1" make 200 terms, which stays under the nesting limit
        // that the 20 000-term case exceeds.
        QTest::newRow("a sum of 200 terms") << "[" + QString("1+").repeated(199) + "1]" << 0 << "200";
    }
    // Expands with the row's scope in text display kind with no format, and checks both the output
    // and that the error string stays empty.
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(QString, expected);
        QString error;
        QCOMPARE(ExpandText(text, scope(row), TDisplayKind::Text, QString(), &error), expected);
        QCOMPARE(error, QString());
    }

    // `expected` is the text left after failing brackets expand to nothing. `reason` only has to
    // appear somewhere in the error message.
    void errors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown function") << "a[Foo(1)]b"
                                          << "ab"
                                          << "Foo";
        QTest::newRow("unknown field") << "[d.\"dNone\"]"
                                       << ""
                                       << "dNone";
        QTest::newRow("unknown data set") << "[x.\"dNum\"]"
                                          << ""
                                          << "x";
        QTest::newRow("unknown name") << "[Bogus]"
                                      << ""
                                      << "Bogus";
        QTest::newRow("syntax") << "[1 +]"
                                << ""
                                << "语法错误";
        QTest::newRow("division by zero") << "[1 / 0]"
                                          << ""
                                          << "除数为零";
        QTest::newRow("text in arithmetic") << "[<d.\"dProduct\"> * 2]"
                                            << ""
                                            << "螺丝 M6";
        QTest::newRow("wrong argument count") << "[Copy('a')]"
                                              << ""
                                              << "Copy";
        QTest::newRow("unknown band") << "[SUM(<d.\"dNum\">, MasterData9)]"
                                      << ""
                                      << "MasterData9";
        // Five thousand nested parentheses must be refused with an error rather than recursing
        // that deep.
        QTest::newRow("nesting too deep") << "[" + QString(5000, '(') + "1" + QString(5000, ')') + "]"
                                          << ""
                                          << "嵌套";
        // Limits: what would take gigabytes, hours or the whole stack is refused.
        QTest::newRow("a sum of 20 000 terms") << "[" + QString("1+").repeated(20000) + "1]"
                                               << ""
                                               << "超过 256 层";
        QTest::newRow("aggregate in an aggregate") << "[SUM(SUM(<d.\"dNum\">, MasterData1), MasterData1)]"
                                                   << ""
                                                   << "合计函数 SUM 不能用在另一个合计函数里";
        // The message quotes the offending format, so the test looks for the format text itself.
        QTest::newRow("format width") << "[1.5 #n%999999999.2f]"
                                      << ""
                                      << "%999999999.2f";
        QTest::newRow("12-byte format") << "[1.5 #nm%224852937m]"
                                        << ""
                                        << "宽度或精度太大：最多 255";
        QTest::newRow("format precision") << "[7 #n%.99999999999999999999d]"
                                          << ""
                                          << "宽度或精度太大";
        QTest::newRow("date beyond range") << "[Date + 1e300]"
                                           << ""
                                           << "超出日期范围";
        // Both brackets fail but expansion continues and prints "ok". Only the first error is
        // kept, which `errors` checks by requiring that "Bar" never appears.
        QTest::newRow("first error wins") << "[Foo()][Bar()]ok"
                                          << "ok"
                                          << "Foo";
    }
    // Every error case runs at row 0 of `d`.
    void errors()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QString, reason);
        QString error;
        QCOMPARE(ExpandText(text, scope(), TDisplayKind::Text, QString(), &error), expected);
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!error.contains("Bar"));
    }

    // Report variables: the program's values, else the template's expressions;
    // one nobody gives a value fails with its name instead of printing it.
    void variables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the template's") << "[rate]"
                                        << "6"
                                        << "";
        QTest::newRow("in angle brackets") << "[<rate> + 1]"
                                           << "7"
                                           << "";
        // The key is "shop name" in lower case but the text quotes "Shop Name", so variable names
        // match without regard to case; the quotes allow the blank.
        QTest::newRow("quoted, with a blank") << "[\"Shop Name\"]"
                                              << "五金店"
                                              << "";
        QTest::newRow("from another variable") << "[twice]"
                                               << "12"
                                               << "";
        QTest::newRow("the program's, over the template's") << "[given]"
                                                            << "程序"
                                                            << "";
        QTest::newRow("in an aggregate") << "[SUM(<d.\"dNum\"> * rate, MasterData1)]"
                                         << "30"
                                         << "";
        QTest::newRow("nobody's") << "题[\"title\"]尾"
                                  << "题尾"
                                  << "变量 title 没有值";
        QTest::newRow("declared, left to the program") << "[empty]"
                                                       << ""
                                                       << "变量 empty 没有值";
        // `loop1` refers to `loop2`, which refers back to `loop1`, so the cycle must be reported
        // instead of recursing forever.
        QTest::newRow("a loop") << "[loop1]"
                                << ""
                                << "引用自身";
    }
    // Works on a copy of `m_data`, so the program variable `Given` added here does not leak into
    // other tests that share `m_data`.
    void variables()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QString, reason);
        TReportData data = m_data;
        // A program value stored under `Given` takes precedence over the template's `given`
        // expression, again matched without case.
        data.variables["Given"] = "程序";
        TExpressionScope s = scope();
        s.data = &data;
        s.variables = {{"rate", "2 * 3"},     {"twice", "rate * 2"}, {"shop name", "'五金店'"},
                       {"given", "'模板'"},   {"empty", ""},         {"loop1", "loop2"},
                       {"loop2", "loop1 + 1"}};
        QString error;
        QCOMPARE(ExpandText(text, s, TDisplayKind::Text, QString(), &error), expected);
        if (reason.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // With no band resolver, an aggregate cannot find its rows. It yields a null QVariant and an
    // error naming the function.
    void aggregatesNeedABand()
    {
        TExpressionScope s = scope();
        s.bandRows = nullptr;
        QString error;
        QCOMPARE(EvaluateExpression("SUM(<d.\"dNum\">, MasterData1)", s, &error), QVariant());
        QVERIFY(error.contains("SUM"));
    }

    // `EvaluateExpression` returns typed values rather than text: a double, a string, a bool, a
    // QDateTime, and a null QVariant for an empty field. The shared error string is checked only
    // after all of these calls.
    void values()
    {
        QString error;
        QCOMPARE(EvaluateExpression("<d.\"dNum\"> * <d.\"dPrice\">", scope(1), &error).toDouble(), 2.01);
        QCOMPARE(EvaluateExpression("'a' + 'b'", scope(), &error), QVariant(QString("ab")));
        QCOMPARE(EvaluateExpression("1 < 2", scope(), &error), QVariant(true));
        QCOMPARE(EvaluateExpression("<d.\"mDeliveryDate\">", scope(), &error),
                 QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))));
        QCOMPARE(EvaluateExpression("<d.\"dNum\">", scope(2), &error), QVariant());
        QCOMPARE(error, QString());
    }

    // Each row gives a value, a display kind (passed as an int so it fits a test column), a format
    // and the expected text.
    void displayFormats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const int numeric = int(TDisplayKind::Numeric), date = int(TDisplayKind::DateTime);
        // 2.675 has no exact binary form, yet it rounds up to "2.68" as its decimal writing
        // suggests.
        QTest::newRow("%2.2f") << QVariant(2.675) << numeric << "%2.2f"
                               << "2.68";
        QTest::newRow("0.00") << QVariant(1.005) << numeric << "0.00"
                              << "1.01";
        QTest::newRow("#,##0.00") << QVariant(1234.5) << numeric << "#,##0.00"
                                  << "1,234.50";
        // Numeric text is parsed before formatting. Text that does not parse, such as "abc", is
        // printed unchanged.
        QTest::newRow("numeric text") << QVariant("12.5") << numeric << "0.00"
                                      << "12.50";
        QTest::newRow("not a number") << QVariant("abc") << numeric << "0.00"
                                      << "abc";
        QTest::newRow("empty") << QVariant() << numeric << "0.00"
                               << "";
        QTest::newRow("yyyy-mm-dd") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 0))) << date
                                    << "yyyy-mm-dd"
                                    << "2024-03-05";
        QTest::newRow("date of a text field") << QVariant("x") << date << "yyyy-mm-dd"
                                              << "x";
        QTest::newRow("text kind ignores format") << QVariant(2.5) << int(TDisplayKind::Text) << "0.00"
                                                  << "2.5";
        // For booleans the format holds the true and false texts; false picks the second, "No".
        QTest::newRow("boolean") << QVariant(false) << int(TDisplayKind::Boolean) << "Yes,No"
                                 << "No";
    }
    void displayFormats()
    {
        QFETCH(QVariant, value);
        QFETCH(int, kind);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(FormatReportValue(value, TDisplayKind(kind), format), expected);
    }

    // Patterns use `0` for a required digit, `#` for an optional one, `,` for grouping and `;` to
    // separate positive, negative and zero sections.
    void formatFloat_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.00 half away from zero") << "0.00" << 0.125 << "0.13";
        QTest::newRow("0.00 negative") << "0.00" << -0.125 << "-0.13";
        // -0.001 rounds to zero and is printed without a minus sign.
        QTest::newRow("no negative zero") << "0.00" << -0.001 << "0.00";
        QTest::newRow("1.005") << "0.00" << 1.005 << "1.01";
        QTest::newRow("2.675") << "0.00" << 2.675 << "2.68";
        QTest::newRow("sum of tenths") << "0.00" << (0.1 + 0.2 + 0.3) << "0.60";
        // 1.15 * 3 lands just below 3.45 in binary but must still print "3.45".
        QTest::newRow("product with dust") << "0.00" << (1.15 * 3) << "3.45";
        QTest::newRow("grouping") << "#,##0.00" << 1234567.891 << "1,234,567.89";
        QTest::newRow("grouping small") << "#,##0.00" << 12.0 << "12.00";
        QTest::newRow("optional digits") << "#.##" << 1.5 << "1.5";
        // With only optional digits, zero prints as an empty string; 0.5 prints as ".5".
        QTest::newRow("optional zero") << "#.##" << 0.0 << "";
        QTest::newRow("fraction only") << "#.##" << 0.5 << ".5";
        QTest::newRow("leading zeros") << "0000" << 42.0 << "0042";
        QTest::newRow("integer rounds") << "0" << 2.5 << "3";
        QTest::newRow("literal prefix and suffix") << "¥#,##0.00元" << 1234.5 << "¥1,234.50元";
        QTest::newRow("quoted literal") << "'合计' 0.0" << 3.14 << "合计 3.1";
        // The second section is used for negative values without adding a sign of its own: -5
        // gives "(5.00)".
        QTest::newRow("negative section") << "0.00;(0.00)" << -5.0 << "(5.00)";
        QTest::newRow("zero section") << "0.00;-0.00;'零'" << 0.0 << "零";
        // An empty pattern prints the value in general form: 2.50 gives "2.5".
        QTest::newRow("empty pattern") << "" << 2.50 << "2.5";
        QTest::newRow("large") << "0.00" << 123456789012.345 << "123456789012.35";
    }
    void formatFloat()
    {
        QFETCH(QString, pattern);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatFloat(pattern, value), expected);
    }

    // `FormatPrintf` takes a double for every conversion. `%d` rounds 41.6 to 42, `%n` adds
    // grouping with two decimals, `%m` puts the minus sign before the currency sign, and `%%` is a
    // literal percent sign.
    void printfFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("%2.2f") << "%2.2f" << 1234.5 << "1234.50";
        QTest::newRow("%.2f rounds half away") << "%.2f" << 0.125 << "0.13";
        QTest::newRow("%8.1f pads") << "%8.1f" << 3.14159 << "     3.1";
        QTest::newRow("%-6.0f pads right") << "%-6.0f" << 7.0 << "7     ";
        QTest::newRow("%d") << "%d" << 41.6 << "42";
        QTest::newRow("%.3d") << "%.3d" << 7.0 << "007";
        QTest::newRow("%n") << "%n" << 1234567.5 << "1,234,567.50";
        QTest::newRow("%m") << "%m" << -1234.5 << "-¥1,234.50";
        QTest::newRow("%x") << "%x" << 255.0 << "FF";
        QTest::newRow("text around") << "合计：%.2f 元 (100%%)" << 9.999 << "合计：10.00 元 (100%)";
    }
    void printfFormats()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatPrintf(format, value), std::optional<QString>(expected));
    }

    // Width and precision are capped at 255. At the cap the result is exactly 255 characters, for
    // example 1.5 rounded to 2 and padded, or 255 zero-padded digits.
    void printfLimits_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("refused");
        QTest::newRow("width at the limit") << "%255d" << false;
        QTest::newRow("width beyond") << "%256d" << true;
        QTest::newRow("precision at the limit") << "%.255d" << false;
        QTest::newRow("precision beyond") << "x%1.256e" << true;
        // A width with more digits than fit in an int is refused rather than overflowing.
        QTest::newRow("digits beyond int") << "%99999999999999999999f" << true;
    }
    void printfLimits()
    {
        QFETCH(QString, format);
        QFETCH(bool, refused);
        QString error;
        const auto text = FormatPrintf(format, 1.5, &error);
        QCOMPARE(!text.has_value(), refused);
        QCOMPARE(error.contains("最多 255"), refused);
        if (!refused)
            QCOMPARE(text->size(), 255);
    }

    // A format with no conversion, a lone `%`, or an unknown conversion letter yields no value at
    // all rather than text.
    void printfWithoutConversion()
    {
        QVERIFY(!FormatPrintf("0.00", 1).has_value());
        QVERIFY(!FormatPrintf("%", 1).has_value());
        QVERIFY(!FormatPrintf("%q", 1).has_value());
    }

    // All patterns are applied to 2024-03-05 14:07:09.045. Pattern letters ignore case, `m` right
    // after `h` means minutes, `am/pm` switches to a 12-hour clock, and `zzz` pads the 45 ms to
    // "045".
    void formatDateTime_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("yyyy-mm-dd") << "yyyy-mm-dd"
                                    << "2024-03-05";
        QTest::newRow("upper case") << "YYYY-MM-DD"
                                    << "2024-03-05";
        QTest::newRow("short parts") << "yy/m/d"
                                     << "24/3/5";
        QTest::newRow("mm after hh is minutes") << "hh:mm:ss"
                                                << "14:07:09";
        QTest::newRow("nn") << "h:nn"
                            << "14:07";
        QTest::newRow("12 hour") << "h:nn am/pm"
                                 << "2:07 PM";
        QTest::newRow("literals") << "yyyy'年'm'月'd'日'"
                                  << "2024年3月5日";
        QTest::newRow("Chinese without quotes") << "yyyy年mm月dd日"
                                                << "2024年03月05日";
        QTest::newRow("milliseconds") << "ss.zzz"
                                      << "09.045";
        QTest::newRow("c") << "c"
                           << "2024-03-05 14:07:09";
    }
    void formatDateTime()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(FormatDateTime(pattern, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45))), expected);
    }

    // `DecimalText` rounds half away from zero on the decimal value the double stands for. 0.335 *
    // 3 and 1.0049999999999999 are expected to round like 1.005, 9.995 carries to "10.00", and
    // 1e20 prints without an exponent.
    void decimalText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1.005") << 1.005 << 2 << "1.01";
        QTest::newRow("-1.005") << -1.005 << 2 << "-1.01";
        QTest::newRow("1.0049999999999999") << 1.0049999999999999 << 2 << "1.01";
        QTest::newRow("0.335 * 3") << 0.335 * 3 << 2 << "1.01";
        QTest::newRow("9.995") << 9.995 << 2 << "10.00";
        QTest::newRow("tiny") << 1e-9 << 2 << "0.00";
        QTest::newRow("no decimals") << 12.5 << 0 << "13";
        QTest::newRow("three decimals") << 0.0005 << 3 << "0.001";
        QTest::newRow("huge") << 1e20 << 2 << "100000000000000000000.00";
    }
    void decimalText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(DecimalText(value, decimals), expected);
    }
};

// `QTEST_MAIN` supplies `main` and runs every private slot. The `.moc` include is needed because
// the `Q_OBJECT` class is declared in this source file.
QTEST_MAIN(TestReportExpression)
#include "tst_reportexpression.moc"
