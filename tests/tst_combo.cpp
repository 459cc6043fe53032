/*
 * Checks the combo box helpers against the test database and prompt recorder that TTestEnv sets
 * up. BindComboBox1 replaces a box's items with one column of a query's rows, in the query's
 * order, and returns how many it added. A failed bind keeps the old items and reports through the
 * prompts, while an empty result empties the box. SetComboBoxItemIndex picks an item by its text.
 */
#include "TestEnv.h"

#include "store/ADOHelper.h"
#include "widgets/ComboHelper.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

class TestCombo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bindFillsInStatementOrder()
    {
        TTestEnv env;
        for (const char *name : {"甲", "乙", "丙"})
            QVERIFY(InsertSql("INSERT INTO tb_Director (Name) VALUES (?)", {QString::fromUtf8(name)}));
        QComboBox box;
        // The stale item has to be gone after the bind, so the count is 3, not 4.
        box.addItem("old");
        QCOMPARE(BindComboBox1(&box, "SELECT Name FROM tb_Director ORDER BY ID DESC", "Name"), 3);
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.itemText(0), QString("丙"));
        QCOMPARE(box.currentIndex(), 0);

        // No row matches, yet the box is still cleared and nothing is reported.
        QCOMPARE(BindComboBox1(&box, "SELECT Name FROM tb_Director WHERE ID < 0", "Name"), 0);
        QCOMPARE(box.count(), 0);
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void failedBindKeepsOldItems()
    {
        TTestEnv env;
        QComboBox box;
        box.addItems({"a", "b"});
        QCOMPARE(BindComboBox1(&box, "SELECT Name FROM tb_Missing", "Name"), 0);
        QCOMPARE(box.count(), 2);
        CloseDatabase();
        env.prompts.clear();
        QCOMPARE(BindComboBox1(&box, "SELECT Name FROM tb_Director", "Name"), 0);
        QCOMPARE(box.count(), 2);
        QCOMPARE(env.prompts.shown.size(), 1);
        QVERIFY(env.prompts.shown[0].text.startsWith("函数名：BindComboBox1\r"));
    }

    void selectByText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("exact") << "Beta" << 1;
        QTest::newRow("other case selects the first") << "beta" << 0;
        QTest::newRow("unknown selects the first") << "x" << 0;
        // Empty text leaves no item current, while any other miss falls back to the first item.
        QTest::newRow("empty selects nothing") << "" << -1;
    }
    void selectByText()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QComboBox box;
        box.addItems({"Alpha", "Beta"});
        box.setCurrentIndex(1);
        QSignalSpy changed(&box, &QComboBox::currentIndexChanged);
        SetComboBoxItemIndex(&box, text);
        QCOMPARE(box.currentIndex(), index);
        // The index moves away from 1 in three of the four rows, yet no currentIndexChanged signal
        // may fire.
        QCOMPARE(changed.count(), 0);
    }
};

QTEST_MAIN(TestCombo)
#include "tst_combo.moc"
