/*
 * Checks how delivery numbers are built from three "Main" ini keys and how the running-number key
 * is advanced. Each test creates a TTestEnv, writes the keys through setNumberKeys, pins the clock
 * where the date matters, then calls GetDeliveryNO or IncDeliveryNOBeginNum and compares the
 * result with an expected string. The data-driven slots get their rows from the matching *_data
 * methods.
 */
#include "TestEnv.h"

#include "config/Clock.h"
#include "config/IniHelper.h"
#include "delivery/DeliveryNumber.h"

#include <QtTest>

class TestDeliveryNumber : public QObject
{
    Q_OBJECT

    static void setNumberKeys(const QString &custom, const QString &date, const QString &begin)
    {
        // Each write is wrapped in QVERIFY, so a failed ini write stops the test before the number
        // is composed.
        QVERIFY(IniWriteString("Main", "DeliveryNOPreCustom", custom));
        QVERIFY(IniWriteString("Main", "DeliveryNOPreDate", date));
        QVERIFY(IniWriteString("Main", "DeliveryNOBeginNum", begin));
    }

private Q_SLOTS:
    void compose_data()
    {
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("number");
        // The expected numbers show the layout: custom prefix first, then the date as two-digit
        // year, month and day (13 Dec 2026 gives 261213), then the running number unchanged.
        QTest::newRow("prefix, no date") << "A"
                                         << "0"
                                         << "0000001"
                                         << "A0000001";
        QTest::newRow("prefix and date") << "A"
                                         << "-1"
                                         << "0000001"
                                         << "A2612130000001";
        QTest::newRow("date only") << ""
                                   << "-1"
                                   << "001"
                                   << "261213001";
        QTest::newRow("plain") << ""
                               << "0"
                               << "000015"
                               << "000015";
        // These rows show the date flag is read loosely: any casing of "true" and any nonzero
        // number turn the date on. "False", a non-number and an empty value leave it off.
        QTest::newRow("True word") << ""
                                   << "tRUE"
                                   << "1"
                                   << "2612131";
        QTest::newRow("False word") << ""
                                    << "False"
                                    << "1"
                                    << "1";
        QTest::newRow("other number is on") << ""
                                            << "2"
                                            << "1"
                                            << "2612131";
        QTest::newRow("garbage is off") << ""
                                        << "ja"
                                        << "1"
                                        << "1";
        QTest::newRow("empty is off") << ""
                                      << ""
                                      << "1"
                                      << "1";
        // An empty running number adds nothing, so only the prefix remains.
        QTest::newRow("empty running number") << "B"
                                              << "0"
                                              << ""
                                              << "B";
    }
    void compose()
    {
        QFETCH(QString, custom);
        QFETCH(QString, date);
        QFETCH(QString, begin);
        QFETCH(QString, number);
        TTestEnv env(false);
        // The clock is fixed one second before midnight so the date part stays stable. A live
        // clock could change 261213 partway through the run.
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)));
        setNumberKeys(custom, date, begin);
        QCOMPARE(GetDeliveryNO(), number);
    }

    void dateIsTakenWhenComposed()
    {
        TTestEnv env(false);
        setNumberKeys("", "-1", "001");
        Clock::setFixed(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
        QCOMPARE(GetDeliveryNO(), QString("261231001"));
        // After the clock moves one step past 23:59:59 on 31 Dec, the expected 270101 shows that
        // GetDeliveryNO reads the clock on each call and does not keep the earlier date.
        Clock::advance(1);
        QCOMPARE(GetDeliveryNO(), QString("270101001"));
    }

    void advance_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("0000001") << "0000001"
                                 << "0000002";
        // Leading zeros keep the width: "0099" becomes "0100". Only a carry out of the top digit
        // adds a digit, as in 999 to 1000.
        QTest::newRow("0099") << "0099"
                              << "0100";
        QTest::newRow("999") << "999"
                             << "1000";
        QTest::newRow("7") << "7"
                           << "8";
        QTest::newRow("09") << "09"
                            << "10";
        QTest::newRow("99") << "99"
                            << "100";
        QTest::newRow("0") << "0"
                           << "1";
        QTest::newRow("64-bit") << "9999999999"
                                << "10000000000";
        // Twenty nines become a 1 followed by twenty zeros, so the increment must work on the
        // digit string and not through a fixed-size integer.
        QTest::newRow("beyond 64-bit") << "99999999999999999999"
                                       << "100000000000000000000";
        QTest::newRow("empty") << ""
                               << "1";
        // A value with any non-digit restarts at 1, padded to the old length: three characters
        // give "001".
        QTest::newRow("not digits") << "12a"
                                    << "001";
        // Full-width digits do not count as digits here, so this two-character value restarts as
        // "01".
        QTest::newRow("full-width digits") << "１２"
                                           << "01";
    }
    void advance()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        TTestEnv env(false);
        setNumberKeys("", "0", before);
        // The increment writes its result back to the ini key, so the check reads the key again.
        // The "?" default would show a missing write.
        IncDeliveryNOBeginNum();
        QCOMPARE(IniReadString("Main", "DeliveryNOBeginNum", "?"), after);
    }
};

QTEST_GUILESS_MAIN(TestDeliveryNumber)
#include "tst_deliverynumber.moc"
