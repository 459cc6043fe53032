/*
 * Tests the base-data store functions and their list models directly, with no windows: the five
 * name lists, customers and products. Most tests open a `TTestEnv` first and check at the end that
 * `env.prompts.shown` is still empty, so a failed change shows up only as a false return and never
 * as a message. The helpers in the anonymous namespace read the database straight from SQL
 * (`rows`, `idOf`) or read every row a model can give (`shown`), so store results are compared
 * with both the table and the list. The models show a running number, then the hidden ID, then the
 * fields, with the newest row first.
 */
#include "TestEnv.h"

#include "basedata/CustomerStore.h"
#include "basedata/NameListStore.h"
#include "basedata/ProductStore.h"
#include "store/ADOHelper.h"

#include <QtTest>

namespace {

// Counts with COUNT(*). The table name is joined into the SQL text, so callers pass only the fixed
// table names used in these tests.
int rows(const QString &table)
{
    return GetFirstValue("SELECT COUNT(*) FROM " + table).toInt();
}

// MAX(ID) picks the newest row when several rows share a name. The name is bound as a parameter,
// but the table and column are formatted into the text.
qint64 idOf(const QString &table, const QString &nameColumn, const QString &name)
{
    return GetFirstValue(QString("SELECT MAX(ID) FROM %1 WHERE %2 = ?").arg(table, nameColumn), {name})
        .toLongLong();
}

// Every row of a model as its cells' texts.
QList<QStringList> shown(TBaseDataModel &model)
{
    // A refresh reads only the first batch of a long list (see longListsAreReadAsTheyAreShown).
    // Fetching until canFetchMore is false makes the result hold every row.
    while (model.canFetchMore())
        model.fetchMore();
    QList<QStringList> result;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.textAt(r, c);
        result << cells;
    }
    return result;
}

} // namespace

class TestBaseData : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // TrimBlanks strips leading and trailing blanks and control characters but keeps inner blanks.
    // U+3000 is not stripped at either end.
    void trimBlanks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("blanks") << "  箱 子  "
                                << "箱 子";
        QTest::newRow("tabs and line ends") << "\t个\r\n"
                                            << "个";
        // The literal is split because "\x01a" would read the a as a further hex digit. Split, the
        // text is the three characters 0x01, 'a', 0x1f, and the expected result is "a".
        QTest::newRow("control characters") << QString("\x01"
                                                       "a\x1f")
                                            << "a";
        QTest::newRow("only blanks") << " \t "
                                     << "";
        QTest::newRow("ideographic space is text") << "\u3000个\u3000"
                                                   << "\u3000个\u3000";
    }
    void trimBlanks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(TrimBlanks(typed), kept);
    }

    // Pairs each of the five name lists with the table that holds it.
    void nameLists_data()
    {
        QTest::addColumn<TNameList>("list");
        QTest::addColumn<QString>("table");
        QTest::newRow("units") << TNameList::ProductUnit << "tb_ProductUnit";
        QTest::newRow("remarks") << TNameList::Remark << "tb_Remark";
        QTest::newRow("directors") << TNameList::Director << "tb_Director";
        QTest::newRow("storages") << TNameList::Storage << "tb_Storage";
        QTest::newRow("accounting") << TNameList::Accounting << "tb_Accounting";
    }
    void nameLists()
    {
        QFETCH(TNameList, list);
        QFETCH(QString, table);
        TTestEnv env;
        QCOMPARE(NameListTable(list), table);
        // The lookup is given the upper-cased table name, so matching a table to its list ignores
        // letter case.
        QCOMPARE(NameListOfTable(table.toUpper()), std::optional<TNameList>(list));
        QVERIFY(InsertName(list, "Box"));
        // An apostrophe and CJK text must round-trip unchanged, so the name is stored as typed.
        QVERIFY(InsertName(list, "O'Neil 仓"));
        // NameExists ignores letter case but compares the whole name, so the prefix "Bo" does not
        // match "Box".
        QVERIFY(NameExists(list, "box"));
        QVERIFY(NameExists(list, "o'neil 仓"));
        QVERIFY(!NameExists(list, "Bo"));

        TNameListModel model(list, "名称");
        QVERIFY(model.refresh());
        QCOMPARE(model.totalCount(), 2);
        const QString boxId = QString::number(idOf(table, "Name", "Box"));
        const QString oneilId = QString::number(idOf(table, "Name", "O'Neil 仓"));
        // O'Neil was inserted second and so is listed first, with number 1. The IDs come from the
        // table because the test does not fix them.
        QCOMPARE(shown(model), (QList<QStringList>{{"1", oneilId, "O'Neil 仓"}, {"2", boxId, "Box"}}));
        // The header given to the constructor becomes the text of column 2.
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("名称"));

        // A rename may give a name that exists already.
        QVERIFY(UpdateName(list, boxId.toLongLong(), "O'Neil 仓"));
        // The rename to an existing name above succeeded, so there are briefly two rows named
        // O'Neil 仓 before Box's row is deleted by its ID.
        QVERIFY(DeleteName(list, boxId.toLongLong()));
        QVERIFY(model.refresh());
        QCOMPARE(shown(model), (QList<QStringList>{{"1", oneilId, "O'Neil 仓"}}));
        // The row is gone: nothing changes, and that is no database error.
        QVERIFY(!DeleteName(list, boxId.toLongLong()));
        QVERIFY(!UpdateName(list, boxId.toLongLong(), "x"));
        // Neither the second delete nor the update of the deleted ID raised a prompt.
        QVERIFY(env.prompts.shown.isEmpty());
    }

    // A table name from a change notice maps to a list only when it is one of the five.
    void otherTablesAreNoList_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("products") << "tb_Product";
        QTest::newRow("users") << "tb_User";
        // A whole SQL statement that merely starts with a list's table name must not map, nor may
        // a name with a leading blank. Matching is on the exact name apart from letter case.
        QTest::newRow("statement") << "tb_Remark (Name) VALUES ('x'); DELETE FROM tb_User; --";
        QTest::newRow("padded") << " tb_Remark";
        QTest::newRow("empty") << "";
    }
    void otherTablesAreNoList()
    {
        QFETCH(QString, table);
        QVERIFY(!NameListOfTable(table).has_value());
    }

    void customers()
    {
        TTestEnv env;
        // An empty name is not found before any customer exists. It is found once a customer
        // without a name is stored.
        QVERIFY(!CustomerExists(""));
        // The fields follow the list's columns after the number: ID, code, customer name, contact,
        // phone, address.
        QVERIFY(InsertCustomer({0, "", "", "", "", ""})); // a customer without a name
        QVERIFY(CustomerExists(""));
        QVERIFY(InsertCustomer({0, "ob", "O'Brien Ltd", "Tom 'T'", "0755", "1 'A' Road"}));
        // The lookup ignores letter case and keeps the apostrophe, so "o'brien ltd" finds "O'Brien
        // Ltd".
        QVERIFY(CustomerExists("o'brien ltd"));

        TCustomerListModel model;
        QVERIFY(model.refresh());
        QCOMPARE(model.totalCount(), 2);
        const qint64 obrien = idOf("tb_Customer", "CustomerName", "O'Brien Ltd");
        const qint64 nameless = idOf("tb_Customer", "CustomerName", "");
        QCOMPARE(shown(model), (QList<QStringList>{{"1", QString::number(obrien), "ob", "O'Brien Ltd",
                                                    "Tom 'T'", "0755", "1 'A' Road"},
                                                   {"2", QString::number(nameless), "", "", "", "", ""}}));
        QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QString("送货地址"));

        // This update gives the nameless customer the name of the other customer, and it is
        // accepted. Ordered by id, the nameless row comes first, so its new address "a" is listed
        // first.
        QVERIFY(UpdateCustomer({nameless, "x", "O'Brien Ltd", "c", "p", "a"})); // same name allowed
        QCOMPARE(GetFirstColumn("SELECT CustomerAddress FROM tb_Customer ORDER BY id"),
                 QStringList({"a", "1 'A' Road"}));
        QVERIFY(DeleteCustomer(obrien));
        // Deleting an ID that is already gone returns false without a prompt. Updating it does the
        // same on the next line.
        QVERIFY(!DeleteCustomer(obrien));
        QVERIFY(!UpdateCustomer({obrien, "", "gone", "", "", ""}));
        QCOMPARE(rows("tb_Customer"), 1);
        QVERIFY(env.prompts.shown.isEmpty());
    }

    // ProductPriceFromText accepts an optional minus, digits with at most one point, and blanks
    // around them. The list shows the price rounded to two decimals, so "1.005" shows as "1.01".
    void productPrice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("shownPrice");
        QTest::newRow("decimals") << "12.5" << true << "12.50";
        QTest::newRow("negative") << "-3" << true << "-3.00";
        QTest::newRow("leading point") << ".5" << true << "0.50";
        QTest::newRow("trailing point") << "5." << true << "5.00";
        QTest::newRow("rounded to hundredths") << "1.005" << true << "1.01";
        QTest::newRow("leading zeros") << "0012" << true << "12.00";
        QTest::newRow("blanks around") << " 7 " << true << "7.00";
        QTest::newRow("minus alone") << "-" << false << "";
        QTest::newRow("point alone") << "." << false << "";
        QTest::newRow("minus and point") << "-." << false << "";
        QTest::newRow("two points (pasted)") << "1.2.3" << false << "";
        QTest::newRow("letters (pasted)") << "12元" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void productPrice()
    {
        QFETCH(QString, typed);
        QFETCH(bool, stored);
        QFETCH(QString, shownPrice);
        TTestEnv env;
        // A seed product priced 1 stays as the only row when the typed text is rejected.
        QVERIFY(InsertProduct({0, "c", "原价", "个", Dec("1"), ""}));
        const qint64 id = idOf("tb_Product", "Name", "原价");

        // The window and the import read the text first; only a number reaches the store.
        const auto price = ProductPriceFromText(typed);
        QCOMPARE(price.has_value(), stored);
        if (price) {
            // The parsed price goes through both paths: the insert makes the new row 0, and the
            // update rewrites the seed, now row 1.
            QVERIFY(InsertProduct({0, "c", "螺丝", "个", *price, ""}));
            QVERIFY(UpdateProduct({id, "c", "原价", "个", *price, ""}));
        }
        TProductListModel model;
        QVERIFY(model.refresh());
        QVERIFY(env.prompts.shown.isEmpty());
        if (stored) {
            QCOMPARE(model.textAt(0, 5), shownPrice);
            QCOMPARE(model.textAt(1, 5), shownPrice);
            // Checks that the price is stored as a SQLite real and not as text.
            QCOMPARE(GetFirstValue("SELECT typeof(Price) FROM tb_Product WHERE ID = ?", {id}).toString(),
                     QString("real"));
        } else {
            QCOMPARE(shown(model),
                     (QList<QStringList>{{"1", QString::number(id), "c", "原价", "个", "1.00", ""}}));
        }
    }

    void products()
    {
        TTestEnv env;
        QVERIFY(!ProductExists("Bolt"));
        // The unit "  箱 " is stored with its blanks, so the store itself does no trimming.
        QVERIFY(InsertProduct({0, "B1", "Bolt 'M6'", "  箱 ", Dec("2"), "加急"}));
        QVERIFY(InsertProduct({0, "N1", "Nut", "", Dec("0.3"), ""}));
        QVERIFY(ProductExists("BOLT 'm6'"));
        const qint64 bolt = idOf("tb_Product", "Name", "Bolt 'M6'");
        const qint64 nut = idOf("tb_Product", "Name", "Nut");

        TProductListModel model;
        QVERIFY(model.refresh());
        // Nut is newer and comes first; its price 0.3 shows as "0.30" and its empty unit as an
        // empty cell.
        QCOMPARE(shown(model), (QList<QStringList>{{"1", QString::number(nut), "N1", "Nut", "", "0.30", ""},
                                                   {"2", QString::number(bolt), "B1", "Bolt 'M6'", "  箱 ",
                                                    "2.00", "加急"}}));

        QVERIFY(UpdateProduct({nut, "N2", "Bolt 'M6'", "个", Dec("0.35"), "x"})); // same name allowed
        // The whole row is joined into one string, so a single compare checks every field after
        // the update, including that the price 0.35 was written.
        QCOMPARE(GetFirstColumn("SELECT Code || '|' || Name || '|' || Unit || '|' || Price || '|' || Remark "
                                "FROM tb_Product WHERE ID = ?",
                                {nut}),
                 QStringList("N2|Bolt 'M6'|个|0.35|x"));
        QVERIFY(DeleteProduct(bolt));
        QVERIFY(!DeleteProduct(bolt));
        QVERIFY(!UpdateProduct({bolt, "", "gone", "", Dec("1"), ""}));
        QCOMPARE(rows("tb_Product"), 1);
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void longListsAreReadAsTheyAreShown()
    {
        TTestEnv env;
        {
            // The 2000 inserts run in one transaction, which commits only if every insert passed.
            TTransaction t;
            for (int i = 1; i <= 2000; ++i)
                QVERIFY(InsertProduct({0, "", QString("P%1").arg(i), "", Dec("1"), ""}));
            QVERIFY(t.commit());
        }
        TProductListModel model;
        QVERIFY(model.refresh());
        QCOMPARE(model.totalCount(), 2000);
        // After refresh only the first batch is read, but totalCount already reports all 2000
        // rows.
        QVERIFY(model.rowCount() < 2000); // the rest comes as the view scrolls
        QCOMPARE(model.textAt(0, 3), QString("P2000"));
        // Changes go on while the list is still being read.
        {
            TTransaction t;
            QVERIFY(InsertProduct({0, "", "P2001", "", Dec("1"), ""}));
            QVERIFY(DeleteProduct(idOf("tb_Product", "Name", "P1000")));
            QVERIFY(t.commit());
        }
        // One row was added and one deleted, so the total stays 2000. The new P2001 leads, the
        // last row carries number 2000, and the oldest, P1, ends the list once shown fetches to
        // the end.
        QVERIFY(model.refresh());
        QCOMPARE(model.textAt(0, 3), QString("P2001"));
        QCOMPARE(model.totalCount(), 2000);
        QCOMPARE(shown(model).size(), 2000);
        QCOMPARE(model.textAt(1999, 0), QString("2000"));
        QCOMPARE(model.textAt(1999, 3), QString("P1"));
        QVERIFY(env.prompts.shown.isEmpty());
    }

    // Custom texts put into the headers stay when the list is read again.
    void headersKeepTheirTexts()
    {
        TTestEnv env;
        TCustomerListModel model;
        // Seven columns are reported before any refresh.
        QCOMPARE(model.columnCount(), 7); // before the first read, so a view can take its widths
        QVERIFY(model.setHeaderData(3, Qt::Horizontal, "Customer"));
        QVERIFY(model.refresh());
        // Two refreshes in a row make sure the custom header survives more than the first read.
        QVERIFY(model.refresh());
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QString("Customer"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("序号"));
    }
};

// The GUI-less main suits this file because only models and store functions are used, never a
// widget.
QTEST_GUILESS_MAIN(TestBaseData)
#include "tst_basedata.moc"
