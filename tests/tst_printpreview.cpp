#include "TestEnv.h"

#include "printing/PrintJob.h"
#include "printing/ufrmPreview.h"

#include <QLabel>
#include <QPrintPreviewWidget>
#include <QtTest>

// The preview's red line names what the template holds and the engine does
// not print, the first five and how many more; a template without such things
// shows none.
class TestPrintPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void redLine_data()
    {
        QTest::addColumn<QString>("templateFile");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("a template from another program")
            << QFINDTESTDATA("data/report/foreign_invoice.fr3")
            << QStringList{"脚本（ScriptText）", "条码 BarCode1", "图表 Chart1", "另有 2 项"};
        QTest::newRow("a shipped template") << QString() << QStringList();
    }
    void redLine()
    {
        QFETCH(QString, templateFile);
        QFETCH(QStringList, named);
        TTestEnv env;
        TDeliveryPrint print;
        QString message;
        QVERIFY2(
            PrepareSamplePrint(templateFile.isEmpty() ? QStringLiteral("三等分（自适应行数）") : templateFile,
                               print, &message),
            qPrintable(message));
        TfrmPreview preview(print);
        preview.show();
        QVERIFY(preview.preview->pageCount() >= 1);
        QCOMPARE(preview.lblError->isVisible(), !named.isEmpty());
        for (const QString &what : named)
            QVERIFY2(preview.lblError->text().contains(what), qPrintable(preview.lblError->text()));
        // Every warning, not only the first five, in the tool tip.
        if (!named.isEmpty())
            QVERIFY(preview.lblError->toolTip().contains(QStringLiteral("对话框页面 DialogPage1")));
    }
};

QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
