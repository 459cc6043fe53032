// The product picker's search against a plain in-memory search (the one the
// benchmarks check with), on a small catalogue with the awkward cases: literal
// "%" and "_" in names, letters of other scripts, a character outside the BMP.

#include "TestEnv.h"

#include "../bench/PickerReference.h"

#include "store/ADOHelper.h"
#include "store/Lookups.h"

#include <QtTest>
#include <memory>

class TestPickerReference : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTestEnv> m_env;
    QList<PickerReference::TProductRow> m_products;

    void add(const QString &code, const QString &name, const QString &unit, double price,
             const QString &remark = {})
    {
        QVERIFY(InsertSql("INSERT INTO tb_Product (Code, Name, Unit, Price, Remark) VALUES (?, ?, ?, ?, ?)",
                          {code, name, unit, price, remark}));
        m_products.append({LastInsertId(), code, name, unit, price, remark});
    }

    static QStringList codes(const QList<TProductHit> &hits)
    {
        QStringList result;
        for (const TProductHit &hit : hits)
            result.append(hit.Code);
        return result;
    }

private Q_SLOTS:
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
        add("EXT", "𠀋螺丝 特制", "箱", 120);
        add("MIX", "Mixed Case Bolt", "个", 1.005);
        // A few hundred ordinary names around them.
        const QStringList materials = {"不锈钢", "镀锌", "黄铜", "PVC"};
        const QStringList items = {"螺丝", "螺母", "弯头", "球阀", "合页"};
        const QStringList sizes = {"M5×16", "M8×25", "DN20", "Φ32", "4寸"};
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
        const QList<TProductHit> hits = SearchProducts(text, &ok);
        QVERIFY(ok);
        const QString difference =
            PickerReference::Difference(hits, PickerReference::Search(m_products, text));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY(m_env->prompts.shown.isEmpty());
    }

    // What the rule means, spelled out, so that the reference cannot share a fault unnoticed.
    void referenceFollowsTheRule()
    {
        using PickerReference::Search;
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
        QCOMPARE(Search(m_products, "  ").size(), m_products.size());
        QCOMPARE(Search(m_products, "MIX").first().Price, QString("1.01"));
        QCOMPARE(Search(m_products, "_____________________").size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPickerReference)
#include "tst_picker_reference.moc"
