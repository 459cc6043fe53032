/*
 * Checks the money helpers with Qt Test data-driven slots: each *_data slot builds a table, and
 * the slot of the same name runs once per row and compares the helper's result with the row.
 * MoneyToChinese and MoneyText turn doubles into uppercase Chinese words and two-decimal text.
 * TDecimal holds a signed qint64 count of hundredths that parses text, adds, multiplies and
 * prints. ProductOfTexts multiplies two numeric texts, and MoneyDigitColumns and MoneyDigitAt
 * split an amount text into nine printed columns. The rows pin down rounding half away from zero,
 * the refusal of input that does not fit, and the column layout.
 */
#include "TestEnv.h"
#include "common/Money.h"

#include <limits>

#include <QtTest>

class TestMoney : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every place from the highest nonzero digit down to 分 is written, with 零 for a zero digit. So
    // 100 gives 壹佰零拾零元零角零分, and 1001 keeps both inner zeros, rather than collapsing them.
    void chinese_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "零元零角零分";
        QTest::newRow("0.05") << 0.05 << "零元零角伍分";
        QTest::newRow("10.5") << 10.5 << "壹拾零元伍角零分";
        QTest::newRow("100") << 100.0 << "壹佰零拾零元零角零分";
        QTest::newRow("100.07") << 100.07 << "壹佰零拾零元零角柒分";
        QTest::newRow("1001") << 1001.0 << "壹仟零佰零拾壹元零角零分";
        QTest::newRow("12345.6") << 12345.6 << "壹万贰仟叁佰肆拾伍元陆角零分";
        // The place of 10^9 is 拾, as at 10^1 and 10^5.
        QTest::newRow("1234567890.12") << 1234567890.12 << "壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾零元壹角贰分";
        QTest::newRow("10^9") << 1e9 << "壹拾零亿零仟零佰零拾零万零仟零佰零拾零元零角零分";
        QTest::newRow("-12.5") << -12.5 << "负壹拾贰元伍角零分";
        // 0.125 is first rounded to cents as 0.13, so the half goes up and the spelling ends in
        // 叁分.
        QTest::newRow("0.125 half up") << 0.125 << "零元壹角叁分";
        // The 负 sign stays even though the amount rounds to zero cents. Compare MoneyText, where
        // -0.004 gives 0.00 with no sign.
        QTest::newRow("-0.001 rounds to zero") << -0.001 << "负零元零角零分";
        // A double cannot hold 1.38 exactly, and its stored value lies just below it. The row
        // checks that rounding to cents still yields 捌分 and not 柒分.
        QTest::newRow("1.38") << 1.38 << "壹元叁角捌分";
        // Beyond 10^11 the places go on in groups of four: 万 at 10^12.
        QTest::newRow("10^12") << 1e12 << "壹万零仟零佰零拾零亿零仟零佰零拾零万零仟零佰零拾零元零角零分";
    }
    // QFETCH reads the current row of chinese_data by the column names given to addColumn.
    void chinese()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(MoneyToChinese(amount), text);
    }

    // 1e300 has far more digits than the named places cover. The test only requires that the words
    // still begin with 壹 and end with zero yuan, jiao and fen, and that NaN and infinity come out
    // as plain zero rather than failing.
    void hugeAndOddValuesDoNotFail()
    {
        QVERIFY(MoneyToChinese(1e300).endsWith("零元零角零分"));
        QVERIFY(MoneyToChinese(1e300).startsWith("壹"));
        QCOMPARE(MoneyToChinese(std::numeric_limits<double>::quiet_NaN()), QString("零元零角零分"));
        QCOMPARE(MoneyToChinese(std::numeric_limits<double>::infinity()), QString("零元零角零分"));
        // -1e20 is beyond the hundredths range of a qint64, whose largest amount is
        // 92233720368547758.07 as decimalTimes shows. MoneyText must still print every digit with
        // two decimals.
        QCOMPARE(MoneyText(-1e20), QString("-100000000000000000000.00"));
    }

    // As doubles, 1.005 and 2.675 are stored just below the half cent. The rows still expect them
    // rounded as their decimal text reads, half away from zero.
    void text_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.125") << 0.125 << "0.13";
        QTest::newRow("1.005") << 1.005 << "1.01";
        QTest::newRow("2.675") << 2.675 << "2.68";
        // -0.005 rounds away from zero to -0.01, while -0.004 rounds to zero cents and loses its
        // sign.
        QTest::newRow("-0.005") << -0.005 << "-0.01";
        QTest::newRow("-0.004") << -0.004 << "0.00";
        QTest::newRow("10.5") << 10.5 << "10.50";
        QTest::newRow("1e-7") << 1e-7 << "0.00";
        // Rounding carries into a new place, so 9999999.995 becomes 10000000.00.
        QTest::newRow("9999999.995") << 9999999.995 << "10000000.00";
        // As a double, 0.1 + 0.2 is 0.30000000000000004; two decimals hide the error.
        QTest::newRow("0.1+0.2") << (0.1 + 0.2) << "0.30";
    }
    void text()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(MoneyText(amount), text);
    }

    // fromText rounds extra decimals while parsing, so 1.005 becomes 101 hundredths. It trims
    // spaces and accepts a bare leading or trailing point. It returns an empty optional for empty,
    // sign-only, malformed or alphabetic text.
    void cents()
    {
        QCOMPARE(TDecimal::fromText("1.005"), std::optional<TDecimal>(TDecimal::fromHundredths(101)));
        QCOMPARE(TDecimal::fromText(" -12.5 "), std::optional<TDecimal>(TDecimal::fromHundredths(-1250)));
        QCOMPARE(TDecimal::fromText(".5"), std::optional<TDecimal>(TDecimal::fromHundredths(50)));
        QCOMPARE(TDecimal::fromText("3."), std::optional<TDecimal>(TDecimal::fromHundredths(300)));
        QVERIFY(!TDecimal::fromText("").has_value());
        QVERIFY(!TDecimal::fromText("-").has_value());
        QVERIFY(!TDecimal::fromText("1.2.3").has_value());
        QVERIFY(!TDecimal::fromText("abc").has_value());
        // Twenty-three nines exceed the qint64 hundredths range, so parsing refuses the text
        // instead of wrapping.
        QVERIFY(!TDecimal::fromText("99999999999999999999999").has_value());
        QCOMPARE(TDecimal::fromHundredths(-5).text(), QString("-0.05"));
        // qint64 min has no positive counterpart, yet text must print all of it:
        // -9223372036854775808 hundredths as -92233720368547758.08.
        QCOMPARE(TDecimal::fromHundredths(std::numeric_limits<qint64>::min()).text(),
                 QString("-92233720368547758.08"));
        // fromDouble agrees with fromText on 2.675 and gives 268, not the 267 that the double's
        // stored value, just below 2.675, would round to.
        QCOMPARE(TDecimal::fromDouble(2.675), TDecimal::fromHundredths(268));
    }

    // ProductOfTexts multiplies the two texts exactly and rounds only the product, so 3 × 0.125 =
    // 0.375 gives 0.38. In decimalTimes, 0.125 is already 0.13 and the same product is 0.39.
    void multiply_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount");
        QTest::newRow("3 x 0.125") << "3"
                                   << "0.125"
                                   << "0.38";
        QTest::newRow("1 x price") << "1"
                                   << "12.5"
                                   << "12.50";
        QTest::newRow("negative") << "-2"
                                  << "0.125"
                                  << "-0.25";
        QTest::newRow("1.5 x 1.5") << "1.5"
                                   << "1.5"
                                   << "2.25";
        // 0.333 × 3 = 0.999, which rounds up to 1.00.
        QTest::newRow("0.333 x 3") << "0.333"
                                   << "3"
                                   << "1.00";
        QTest::newRow("zero") << "0"
                              << "5"
                              << "0.00";
        // Zeros at the ends of a factor, and exponents, only move the point.
        QTest::newRow("trailing zeros") << "1200"
                                        << "0.0500"
                                        << "60.00";
        QTest::newRow("exponents") << "1.5e3"
                                   << "2e-2"
                                   << "30.00";
        // The exponents add up to zero, giving exactly 1, although each factor alone is far
        // outside the range of a double.
        QTest::newRow("large exponent, small product") << "1e9999"
                                                       << "1e-9999"
                                                       << "1.00";
        // The product 1e-19998 rounds to zero cents rather than being refused.
        QTest::newRow("tiny product") << "1e-9999"
                                      << "1e-9999"
                                      << "0.00";
        // Two characters for "0.", 61 zeros and a 5 make exactly 64 characters, which is still
        // accepted. 5e-62 × 1e62 = 5.00, while refusedAmounts shows that 65 characters are not
        // accepted.
        QTest::newRow("64 characters") << "0." + QString(61, '0') + "5"
                                       << "1e62"
                                       << "5.00";
    }
    void multiply()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        const auto cents = ProductOfTexts(quantity, price);
        QVERIFY(cents.has_value());
        QCOMPARE(cents->text(), amount);
        // A text that is not a number gives an empty optional.
        QVERIFY(!ProductOfTexts("x", "1").has_value());
    }

    // The type's product: hundredths times hundredths, rounded once, half away from zero.
    void decimalTimes_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("product"); // empty: does not fit
        // fromText has already rounded 0.125 to 0.13, so 3 × 0.13 = 0.39.
        QTest::newRow("0.125 is 0.13 first") << "3"
                                             << "0.125"
                                             << "0.39";
        // 0.05 × 0.5 = 0.025, exactly half a cent, which rounds up to 0.03. The next two rows show
        // that the signs only mirror this result.
        QTest::newRow("half up") << "0.05"
                                 << "0.5"
                                 << "0.03";
        QTest::newRow("half away from zero") << "-0.05"
                                             << "0.5"
                                             << "-0.03";
        QTest::newRow("both negative") << "-0.05"
                                       << "-0.5"
                                       << "0.03";
        // 0.0049 is below half a cent, so it gives 0.00. Its negative also prints 0.00, with no
        // sign.
        QTest::newRow("below half") << "0.01"
                                    << "0.49"
                                    << "0.00";
        QTest::newRow("negative rounding to zero") << "-0.01"
                                                   << "0.49"
                                                   << "0.00";
        QTest::newRow("large factors") << "30000000"
                                       << "12.34"
                                       << "370200000.00";
        // 92233720368547758.07 is qint64 max in hundredths. Times 1 it still fits, but times 2 it
        // overflows and gives an empty optional.
        QTest::newRow("largest that fits") << "92233720368547758.07"
                                           << "1"
                                           << "92233720368547758.07";
        QTest::newRow("too large") << "92233720368547758.07"
                                   << "2"
                                   << "";
        // qint64 min times 1 also fits, although its negation would not.
        QTest::newRow("smallest times one") << "-92233720368547758.08"
                                            << "1"
                                            << "-92233720368547758.08";
    }
    void decimalTimes()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, product);
        // Every row's factors are valid text, so the optionals can be dereferenced here.
        const TDecimal x = *TDecimal::fromText(a), y = *TDecimal::fromText(b);
        const auto p = x.times(y);
        QCOMPARE(p.has_value(), !product.isEmpty());
        if (p) {
            QCOMPARE(p->text(), product);
            // The product must not depend on the order of the factors.
            QCOMPARE(y.times(x), p);
        }
    }

    // Sums and differences are exact in hundredths, so 0.1 + 0.2 prints 0.30. shortText drops
    // trailing zeros and the point. 0.001 parses to zero hundredths and prints 0.
    void decimalValue()
    {
        QCOMPARE((Dec("0.1") + Dec("0.2")).text(), QString("0.30"));
        QCOMPARE((Dec("1") - Dec("2.5")).text(), QString("-1.50"));
        QVERIFY(Dec("-0.01") < TDecimal());
        QCOMPARE(Dec("2.50").shortText(), QString("2.5"));
        QCOMPARE(Dec("-3").shortText(), QString("-3"));
        QCOMPARE(Dec("0.001").shortText(), QString("0"));
        // The stored double is the one the two-decimal text reads as, at every size.
        for (const qint64 h : {qint64(1), qint64(-7), qint64(268), qint64(1) << 53, (qint64(1) << 53) + 1,
                               std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}) {
            const TDecimal d = TDecimal::fromHundredths(h);
            QCOMPARE(d.toDouble(), d.text().toDouble());
        }
    }

    // Longer texts are no amount: refused like any other text that is not a number,
    // rather than multiplied digit by digit; so are products too large to keep.
    void refusedAmounts_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        // "1." followed by 63 zeros is 65 characters, one past the accepted length.
        QTest::newRow("65 characters") << "1." + QString(63, '0') << "1";
        // A megabyte of digits per factor must be refused outright.
        QTest::newRow("a megabyte of digits") << QString(1 << 20, '7') << QString(1 << 20, '3');
        // Each factor is a valid text, but the product is far beyond the hundredths range.
        QTest::newRow("too large") << "1e9999"
                                   << "1e9999";
        // A five-digit exponent is refused even with a factor of 1.
        QTest::newRow("exponent of five digits") << "1e10000"
                                                 << "1";
    }
    void refusedAmounts()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QVERIFY(!ProductOfTexts(quantity, price).has_value());
        // fromText is held to the same refusals: the long texts as they are, and the shorter ones
        // with e9999 appended.
        QVERIFY(!TDecimal::fromText(quantity.size() > 64 ? quantity : quantity + "e9999").has_value());
    }

    // Rows list the columns from Money9 down to Money1, with - for an empty one. Digits fill from
    // the right with the cents last, a minus sign sits left of the digits, and ￥ sits left of
    // everything. When all nine columns hold digits there is no ￥, and a tenth digit is dropped
    // from the top.
    void digitColumns_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("money9to1"); // "-" marks an empty column
        QTest::newRow("1234.5") << "1234.50"
                                << "--￥123450";
        QTest::newRow("0.05") << "0.05"
                              << "-----￥005";
        QTest::newRow("9999999.99") << "9999999.99"
                                    << "999999999";
        QTest::newRow("-12.5") << "-12.50"
                               << "---￥-1250";
        QTest::newRow("0") << "0.00"
                           << "-----￥000";
        // MoneyText(0.125) is 0.13, so the columns follow the rounded text.
        QTest::newRow("0.125") << MoneyText(0.125) << "-----￥013";
        QTest::newRow("12.5") << "12.50"
                              << "----￥1250";
        QTest::newRow("12345678 loses its top") << "12345678.00"
                                                << "234567800";
    }
    void digitColumns()
    {
        QFETCH(QString, amount);
        QFETCH(QString, money9to1);
        const QStringList columns = MoneyDigitColumns(amount); // Money1 first
        QString shown;
        // columns comes Money1 first, so it is read backwards to build the Money9-to-Money1
        // string.
        for (qsizetype i = columns.size() - 1; i >= 0; --i) {
            const QString c = columns[i];
            shown += c.isEmpty() ? QString("-") : c;
        }
        // The minus sign of -12.50 is a real column value; it shows as "-" like an empty one,
        // so check it separately.
        if (amount.startsWith('-'))
            QCOMPARE(columns[4], QString("-"));
        QCOMPARE(shown, money9to1);
        // Index 0, and any index past the ￥, return empty text.
        QCOMPARE(MoneyDigitAt("1.00", 5), QString("￥"));
        QCOMPARE(MoneyDigitAt("1.00", 6), QString());
        QCOMPARE(MoneyDigitAt("1.00", 0), QString());
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
