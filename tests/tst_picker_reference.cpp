// The product picker's search against a plain in-memory search (the one the
// benchmarks check with), on a small catalogue with the awkward cases: literal
// "%" and "_" in names, letters of other scripts, a character outside the BMP.

#include "TestEnv.h"

#include "../bench/PickerReference.h"

#include "delivery/ProductPickerModel.h"
#include "store/ADOHelper.h"
#include "store/Lookups.h"

#include <QtTest>
#include <memory>

class TestPickerReference : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTestEnv> m_env;
    // Mirror of every row inserted through add, in insertion order, which the reference search
    // runs on. Any direct change to tb_Product must be copied here, as pickerSeesChangedProducts
    // does with removeLast.
    QList<PickerReference::TProductRow> m_products;

    // Inserts through the program's SQL helper, then records the row with the id the database just
    // assigned, so the table and the list hold identical data. QVERIFY only returns from add, so a
    // failed insert marks the test failed without stopping the caller.
    void add(const QString &code, const QString &name, const QString &unit, double price,
             const QString &remark = {})
    {
        QVERIFY(InsertSql("INSERT INTO tb_Product (Code, Name, Unit, Price, Remark) VALUES (?, ?, ?, ?, ?)",
                          {code, name, unit, price, remark}));
        m_products.append({LastInsertId(), code, name, unit, price, remark});
    }

    // Reduces hits to their codes, in hit order, so expected results can be written as plain
    // string lists.
    static QStringList codes(const QList<TProductHit> &hits)
    {
        QStringList result;
        for (const TProductHit &hit : hits)
            result.append(hit.Code);
        return result;
    }

private Q_SLOTS:
    // All inserts run in one transaction, committed at the end. Nothing may be added to
    // m_env->prompts.shown along the way.
    void initTestCase()
    {
        m_env = std::make_unique<TTestEnv>();
        TTransaction transaction;
        QVERIFY(transaction.isOpen());
        add("CP00100", "不锈钢螺丝 M6×20", "个", 0.35);
        add("CP00101", "镀锌螺丝 M10×20", "包", 12.5, "现货");
        add("cp00102", "黄铜螺母 M6", "个", 0.8);
        add("AB-1", "100%纯铜线 2.5平方", "米", 3.2);
        add("AB_2", "a_b 扎带 4×200", "包", 6);
        add("XY9", "Ｍ6 全角螺丝", "个", 0.4);
        add("E01", "Éclair 灯", "个", 15);
        add("E02", "éclair 灯", "个", 15);
        add("ZZ1", "straße 工具", "个", 20);
        // 𠀋 lies outside the BMP, so a QString stores it as two UTF-16 units. The rule counts it
        // as one character.
        add("EXT", "𠀋螺丝 特制", "箱", 120);
        add("MIX", "Mixed Case Bolt", "个", 1.005);
        // A few hundred ordinary names around them.
        const QStringList materials = {"不锈钢", "镀锌", "黄铜", "PVC"};
        const QStringList items = {"螺丝", "螺母", "弯头", "球阀", "合页"};
        const QStringList sizes = {"M5×16", "M8×25", "DN20", "Φ32", "4寸"};
        // n is incremented before use, so codes run from CP00201 upward: 4 × 5 × 5 = 100 products,
        // each priced n / 7.
        int n = 200;
        for (const QString &m : materials)
            for (const QString &i : items)
                for (const QString &s : sizes) {
                    ++n;
                    add(QStringLiteral("CP%1").arg(n, 5, 10, QChar('0')), m + i + ' ' + s, "个", n / 7.0);
                }
        QVERIFY(transaction.commit());
        QVERIFY(m_env->prompts.shown.isEmpty());
    }

    void cleanupTestCase() { m_env.reset(); }

    void searchEqualsReference_data()
    {
        QTest::addColumn<QString>("text");
        // The texts cover blanks, ASCII and other case, full-width letters, % and _ (which the
        // rule treats as wildcards), a character outside the BMP, and 21 underscores that match
        // nothing.
        const QStringList texts = {"",      "   ",     "螺",
                                   "螺丝",  "  螺丝 ", "cp001",
                                   "CP001", "m6",      "Ｍ6",
                                   "%",     "_",       "%%",
                                   "100%",  "a_b",     "螺丝%20",
                                   "M_×2",  "_螺丝",   "é",
                                   "É",     "STRASSE", "STRAßE",
                                   "bolt",  "mixed c", "不存在",
                                   "×",     "4寸",     "_____________________"};
        for (const QString &text : texts)
            QTest::newRow(qPrintable(text.isEmpty() ? QStringLiteral("(empty)") : text)) << text;
    }

    void searchEqualsReference()
    {
        QFETCH(QString, text);
        bool ok = false;
        // ok reports whether the query ran. Without it, an empty hit list from a failed query
        // would look like a correct answer.
        const QList<TProductHit> hits = SearchProducts(text, &ok);
        QVERIFY(ok);
        // Difference returns empty text when both lists agree, and otherwise a description that
        // becomes the failure message.
        const QString difference =
            PickerReference::Difference(hits, PickerReference::Search(m_products, text));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY(m_env->prompts.shown.isEmpty());
    }

    // The picker model as the editor drives it, one keystroke after another:
    // typing on narrows the previous hits, deleting goes back to remembered or
    // wider searches. After each keystroke it must list what the rule lists.
    void pickerFollowsKeystrokes_data()
    {
        QTest::addColumn<QStringList>("keystrokes");
        QTest::newRow("typing on") << QStringList{"螺", "螺丝", "螺丝 ", "螺丝 M", "螺丝 M6", "螺丝 M6×"};
        QTest::newRow("deleting back") << QStringList{"不锈钢螺", "不锈钢", "不锈", "不", ""};
        QTest::newRow("type, delete, type another")
            << QStringList{"c", "cp", "cp0", "cp", "cP", "CP00", "CP001"};
        QTest::newRow("wildcards appear and go")
            << QStringList{"M", "M_", "M_×", "M_×2", "M_×", "M%", "M%×2", "M"};
        QTest::newRow("case changes") << QStringList{"b", "bo", "BO", "BOL", "Bolt", "olt"};
        QTest::newRow("replaced text") << QStringList{"螺丝", "弯头", "弯", "球阀", "%", "_", "__"};
        QTest::newRow("outside the BMP") << QStringList{"𠀋", "𠀋螺", "_螺", "螺"};
    }

    // One model serves every keystroke of a row, so each search starts from the state the previous
    // one left. Rows are read back through textAt, price included, as the editor shows them.
    void pickerFollowsKeystrokes()
    {
        QFETCH(QStringList, keystrokes);
        TProductPickerModel model;
        for (const QString &text : keystrokes) {
            QVERIFY(model.search(text));
            QList<TProductHit> shown;
            for (int row = 0; row < model.rowCount(); ++row)
                shown.append({model.textAt(row, TProductPickerModel::ColCode),
                              model.textAt(row, TProductPickerModel::ColName),
                              model.textAt(row, TProductPickerModel::ColUnit),
                              model.textAt(row, TProductPickerModel::ColPrice),
                              model.textAt(row, TProductPickerModel::ColRemark)});
            const QString difference =
                PickerReference::Difference(shown, PickerReference::Search(m_products, text));
            QVERIFY2(difference.isEmpty(), qPrintable(text + ": " + difference));
        }
    }

    // Products written between two keystrokes, by this program or by another
    // connection to the file, are in the next search.
    void pickerSeesChangedProducts()
    {
        // Each step changes the table between searches. So the model must not answer 新品螺 from the
        // empty result of 新品, nor 旧品 from an earlier hit.
        TProductPickerModel model;
        QVERIFY(model.search("新品"));
        QCOMPARE(model.rowCount(), 0);
        add("NEW1", "新品螺丝", "个", 2);
        QVERIFY(model.search("新品螺"));
        QCOMPARE(model.rowCount(), 1);
        {
            // A second SQLite connection on the same file writes behind the program's back. It is
            // closed inside the block, so that removeDatabase, after the block, finds no
            // QSqlDatabase or query still using it.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(Database().databaseName());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec("UPDATE tb_Product SET Name = '旧品螺丝' WHERE Code = 'NEW1'"));
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        QVERIFY(model.search("新品螺丝"));
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.search("旧品"));
        QCOMPARE(model.textAt(0, TProductPickerModel::ColCode), QString("NEW1"));
        QVERIFY(DeleteSql("DELETE FROM tb_Product WHERE Code = 'NEW1'"));
        // NEW1 was the last row add appended, so dropping the last element keeps m_products equal
        // to the table.
        m_products.removeLast();
        QVERIFY(model.search("旧品"));
        QCOMPARE(model.rowCount(), 0);
    }

    // What the rule means, spelled out, so that the reference cannot share a fault unnoticed.
    void referenceFollowsTheRule()
    {
        using PickerReference::Search;
        // The order of the three hits is checked exactly, not only which codes match.
        QCOMPARE(codes(Search(m_products, "cp001")), QStringList({"cp00102", "CP00101", "CP00100"}));
        const QStringList oneWild = codes(Search(m_products, "M_×2"));
        QVERIFY(oneWild.contains("CP00100"));  // M6×20
        QVERIFY(!oneWild.contains("CP00101")); // M10×20: two characters between
        QVERIFY(codes(Search(m_products, "M%×2")).contains("CP00101"));
        QVERIFY(
            codes(Search(m_products, "100%")).contains("CP00100")); // "%" is a wildcard, not a percent sign
        QVERIFY(codes(Search(m_products, "100%")).contains("AB-1"));
        QCOMPARE(codes(Search(m_products, "é")), QStringList({"E02"})); // only A–Z ignore case
        QVERIFY(codes(Search(m_products, "_螺丝")).contains("EXT"));    // "𠀋" is one character
        QVERIFY(!codes(Search(m_products, "m6")).contains("XY9"));      // full-width Ｍ is another letter
        // Blank text matches every product.
        QCOMPARE(Search(m_products, "  ").size(), m_products.size());
        // The price comes back as text in cents: 1.005 is listed as 1.01.
        QCOMPARE(Search(m_products, "MIX").first().Price, QString("1.01"));
        // Each _ stands for exactly one character, as the M_×2 check shows, and no field in the
        // catalogue is long enough for 21 of them.
        QCOMPARE(Search(m_products, "_____________________").size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPickerReference)
#include "tst_picker_reference.moc"
