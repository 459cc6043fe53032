/*
 * Runs the customer and product import windows under Qt Test. The tests cover their labels and
 * default path, opening them from the main menu, refusing missing or unreadable files, and
 * importing a fixture workbook. They then check the counters, table row counts and list windows,
 * and go on to cancelling midway, allowing one import at a time, choosing a file and opening the
 * template folder. Each test first builds a TTestEnv, whose env.prompts records the messages the
 * windows raise and whose dataPath names files in the data folder. runImport is the shared path:
 * it clicks the import button and, while the window still reports an import, waits for
 * importFinished.
 */
#include "TestEnv.h"
#include "WidgetLookup.h"
#include "WorkbookWriter.h"

#include "app/ufrmMain.h"
#include "basedata/CustomerStore.h"
#include "basedata/ufrmCustomer.h"
#include "basedata/ufrmProduct.h"
#include "delivery/DeliveryEditorTab.h"
#include "delivery/ProductPickerModel.h"
#include "import/ImportTemplates.h"
#include "import/ufrmImportCustomer.h"
#include "import/ufrmImportProduct.h"
#include "store/ADOHelper.h"
#include "users/CurrentUser.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Folder of fixture files, set at build time; tests append names such as "/products.xls" to it.
const QString kFixtures = QStringLiteral(TAVRIN_IMPORT_FIXTURES);

// Waits until the window is really active, so the key clicks that follow (Escape, Tab, Space) go
// to it.
void showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Any class name other than "TfrmImportCustomer" gives the product window.
std::unique_ptr<TfrmImportBase> importWindow(const QString &className)
{
    if (className == QLatin1String("TfrmImportCustomer"))
        return std::make_unique<TfrmImportCustomer>();
    return std::make_unique<TfrmImportProduct>();
}

// Order is success, fail, repeat, which is how expected lists such as {"3", "2", "0"} below are
// read.
QStringList counters(const QWidget *w)
{
    return {Child<QLabel>(w, "lblSuccessCount")->text(), Child<QLabel>(w, "lblFailCount")->text(),
            Child<QLabel>(w, "lblRepeatCount")->text()};
}

// The table name is pasted into the SQL as is; the first column of the first row is read as the
// count.
int count(const QString &table)
{
    return GetFirstValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// Clicks "开始导入" and waits until the import has ended.
void runImport(TfrmImportBase *window)
{
    // The spy exists before the click, so an importFinished sent during the click itself is still
    // caught.
    QSignalSpy finished(window, &TfrmImportBase::importFinished);
    Child<QPushButton>(window, "btnImport")->click();
    // A refused file ends inside click(), so there is nothing to wait for; otherwise wait up to 60
    // seconds.
    if (window->isImporting())
        QVERIFY(finished.wait(60000));
}

// Writes a workbook of the given number of customers, row i holding code "K<i>" and a name. For
// example, rows 3 gives K0, K1, K2. Returns an empty string if writing fails, which cancelMidway
// checks.
QString manyCustomers(const QTemporaryDir &dir, int rows)
{
    QList<QVariantList> data;
    for (int i = 0; i < rows; ++i)
        data.append({QString("K%1").arg(i), QString("批量客户 %1").arg(i)});
    const QString path = dir.filePath("many.xlsx");
    return WorkbookWriter::write(path, WorkbookWriter::withTitle(data)) ? path : QString();
}

} // namespace

// Records the folders the program asks the desktop to open.
class TUrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Each URL passed to open, in the order the calls came.
    QList<QUrl> opened;
public Q_SLOTS:
    // Its name must match the "open" slot name given to QDesktopServices::setUrlHandler.
    void open(const QUrl &url) { opened.append(url); }
};

class TestImportWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Set once for the whole process, before any window reads it; the value comes from the build.
    void initTestCase() { qputenv("TAVRIN_READ_WORKBOOK", TAVRIN_READ_WORKBOOK); }
    // Runs after every test function and data row, so a user set by SetCurrentUser does not leak
    // into the next test.
    void cleanup() { ClearCurrentUser(); }

    // One row per import window; "columns" is appended to the usage text that controls() expects
    // in lbl1.
    void controls_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("templateFile");
        QTest::newRow("customers") << "TfrmImportCustomer"
                                   << "批量导入客户信息"
                                   << "助记码、客户名称、联系人、客户电话、送货地址"
                                   << "edtCustomerExcel"
                                   << "imgSelectCustomerExcel"
                                   << "选择客户信息 Excel"
                                   << "导入客户信息模板.xlsx";
        QTest::newRow("products") << "TfrmImportProduct"
                                  << "批量导入产品信息"
                                  << "助记码、产品名称、单位、单价、备注"
                                  << "edtProductExcel"
                                  << "imgSelectProductExcel"
                                  << "选择产品信息 Excel"
                                  << "导入产品信息模板.xlsx";
    }
    void controls()
    {
        QFETCH(QString, className);
        QFETCH(QString, caption);
        QFETCH(QString, columns);
        QFETCH(QString, edit);
        QFETCH(QString, picture);
        QFETCH(QString, hint);
        QFETCH(QString, templateFile);
        TTestEnv env;
        // Each row builds its own window inside its own TTestEnv, so the template check below sees
        // a fresh data folder.
        auto window = importWindow(className);
        auto *lbl1 = Child<QLabel>(window.get(), "lbl1");
        auto *lbl2 = Child<QLabel>(window.get(), "lbl2");
        auto *lblSuccessCount = Child<QLabel>(window.get(), "lblSuccessCount");
        auto *lbl4 = Child<QLabel>(window.get(), "lbl4");
        auto *lblFailCount = Child<QLabel>(window.get(), "lblFailCount");
        auto *lbl3 = Child<QLabel>(window.get(), "lbl3");
        auto *lblRepeatCount = Child<QLabel>(window.get(), "lblRepeatCount");
        auto *lbl8 = Child<QLabel>(window.get(), "lbl8");
        auto *btnImport = Child<QPushButton>(window.get(), "btnImport");
        auto *btnOpenFolder = Child<QPushButton>(window.get(), "btnOpenFolder");
        QCOMPARE(window->windowTitle(), caption);
        // The language file writes the line breaks of the usage text as "\n".
        QCOMPARE(lbl1->text(),
                 QString("使用说明：\r\n\r\n1、按模板格式整理数据，然后点击导入按钮\r\n\r\n2、Excel "
                         "的第一行作为标题行，默认不导入\r\n\r\n3、Excel 列从左至右顺序为：" +
                         columns)
                     .replace("\r\n", "\n"));
        // Static captions and the three counters, which must start at "0".
        const QList<std::pair<QLabel *, QString>> labels = {
            {lbl2, "保存成功"}, {lblSuccessCount, "0"}, {lbl4, "保存失败"}, {lblFailCount, "0"},
            {lbl3, "重复数据"}, {lblRepeatCount, "0"},  {lbl8, "Excel"}};
        for (const auto &[label, text] : labels)
            QCOMPARE(label->text(), text);
        QVERIFY(lblSuccessCount->font().bold());
        QCOMPARE(btnImport->text(), QString("开始导入"));
        QCOMPARE(btnOpenFolder->text(), QString("打开模板目录"));
        // Looked up with findChild rather than Child so that a missing control fails through
        // QVERIFY with the row's name.
        auto *path = window->findChild<QLineEdit *>(edit);
        QVERIFY(path);
        // lbl8's buddy is the path edit, so the label's shortcut moves focus there.
        QCOMPARE(lbl8->buddy(), path);
        auto *img = window->findChild<QToolButton *>(picture);
        QVERIFY(img);
        QCOMPARE(img->toolTip(), hint);
        // The path starts as the template's, which the window writes when missing.
        const QString templatePath = env.dataPath(templateFile);
        // The edit shows native separators, and dir() returns the same text.
        QCOMPARE(path->text(), QDir::toNativeSeparators(templatePath));
        QCOMPARE(window->dir(), path->text());
        QVERIFY(QFile::exists(templatePath));
    }

    // The main menu opens each window, created once and kept.
    void mainMenuOpensTheWindows_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("className");
        QTest::newRow("customers") << "mniImportCustomer"
                                   << "TfrmImportCustomer";
        QTest::newRow("products") << "mniImportProduct"
                                  << "TfrmImportProduct";
    }
    // Triggers the menu action twice: the second time must show the same hidden object, not a new
    // one.
    void mainMenuOpensTheWindows()
    {
        QFETCH(QString, action);
        QFETCH(QString, className);
        TTestEnv env;
        // Registers the window classes before TfrmMain is built, so ExistingWindow can find them
        // by class name.
        RegisterProgramWindows();
        SetCurrentUser({"admin", "管理者", "管理员"});
        TfrmMain main;
        showActive(&main);
        main.findChild<QAction *>(action)->trigger();
        QWidget *window = ExistingWindow(className);
        QVERIFY(window && window->isVisible());
        // The import window is parented to the main window.
        QCOMPARE(window->parentWidget(), &main);
        // Escape only hides the window; the second trigger below finds it again through
        // ExistingWindow.
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        main.findChild<QAction *>(action)->trigger();
        QCOMPARE(ExistingWindow(className), window);
        QVERIFY(window->isVisible());
    }

    // A path that does not exist, exactly as typed (blanks are part of it).
    void missingFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no such file") << "/no/such/book.xlsx";
        QTest::newRow("blank after an existing name") << "TEMPLATE ";
        QTest::newRow("empty") << "";
    }
    // The path is used exactly as typed, and the window must report it without trimming.
    void missingFile()
    {
        QFETCH(QString, path);
        TTestEnv env;
        TfrmImportCustomer window;
        auto *edtCustomerExcel = Child<QLineEdit>(&window, "edtCustomerExcel");
        auto *lblSuccessCount = Child<QLabel>(&window, "lblSuccessCount");
        auto *btnImport = Child<QPushButton>(&window, "btnImport");
        // The row "TEMPLATE " becomes the real template path plus one trailing blank, so the file
        // only misses because of that blank.
        if (path.startsWith("TEMPLATE"))
            path.replace("TEMPLATE", edtCustomerExcel->text());
        edtCustomerExcel->setText(path);
        // A non-zero counter set beforehand shows that a refused click still resets all three
        // counters to "0".
        lblSuccessCount->setText("7");
        btnImport->click();
        // The message ends with the path as entered, so the empty row expects just the prefix.
        QCOMPARE(env.prompts.texts(), QStringList({"文件不存在：" + path}));
        QCOMPARE(env.prompts.shown[0].caption, QString("错误"));
        QCOMPARE(counters(&window), QStringList({"0", "0", "0"}));
    }

    // A file that is not a whole workbook is refused with one message, and
    // nothing is stored.
    void refusedFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("renamed text file") << "text"
                                           << "不是 Excel 工作簿";
        QTest::newRow("truncated") << "truncated"
                                   << "已损坏或不完整";
        QTest::newRow("zip without a workbook") << "zip"
                                                << "压缩包中没有工作簿";
        QTest::newRow("xls that crashes its reader") << "crash"
                                                     << "无法读取工作簿：读取时出错中止，工作簿可能已损坏";
        QTest::newRow("title row naming no column")
            << "titles"
            << "请在第一行写上这些标题（顺序不限）：助记码、产品名称、单位、单价、备注";
    }
    // Every kind is saved under the name book.xlsx, so the window must judge the file by its
    // content, not its extension.
    void refusedFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        TTestEnv env;
        QTemporaryDir dir;
        const QString path = dir.filePath("book.xlsx");
        if (kind == "zip") {
            QVERIFY(QFile::copy(kFixtures + "/not-a-workbook.zip", path));
        } else if (kind == "crash") {
            QVERIFY(QFile::copy(kFixtures + "/../../../fuzz/crashes/workbook/freexl-bad-free.xls", path));
        } else if (kind == "titles") {
            // The title row names none of the expected product columns, so the window refuses it
            // with the list of titles it needs.
            QVERIFY(WorkbookWriter::write(path, {{"Code", "Product", "Price"}, {"P1", "螺丝", "x"}}));
        } else {
            // The default kind is plain comma-separated text saved under an .xlsx name.
            QByteArray bytes = "助记码,客户名称\nC1,张三\n";
            if (kind == "truncated") {
                // A real 300-row workbook is cut to two thirds of its bytes. For example, 30000
                // bytes keeps the first 20000.
                const QString real = manyCustomers(dir, 300);
                QFile f(real);
                QVERIFY(f.open(QIODevice::ReadOnly));
                bytes = f.readAll();
                bytes.truncate(bytes.size() * 2 / 3);
            }
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        TfrmImportProduct window;
        auto *edtProductExcel = Child<QLineEdit>(&window, "edtProductExcel");
        auto *btnImport = Child<QPushButton>(&window, "btnImport");
        edtProductExcel->setText(path);
        btnImport->click();
        // Exactly one error prompt; contains() allows extra detail around the expected phrase, and
        // QVERIFY2 prints the whole text on failure.
        QCOMPARE(env.prompts.shown.size(), 1);
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Error);
        QVERIFY2(env.prompts.shown[0].text.contains(message), qPrintable(env.prompts.shown[0].text));
        QVERIFY(!window.isImporting());
        QCOMPARE(counters(&window), QStringList({"0", "0", "0"}));
        // Nothing reached tb_Product, so a refusal happens before any row is stored.
        QCOMPARE(count("tb_Product"), 0);
    }

    // Good, repeated and bad rows: the counters, one message listing the bad
    // rows, and the list windows and the editor show what was stored.
    void importShowsTheResult()
    {
        TTestEnv env;
        RegisterProgramWindows();
        SetCurrentUser({"admin", "管理者", "管理员"});
        TfrmMain main;
        showActive(&main);
        // Opens the product list and then closes it; the window is kept, and the import must still
        // refresh it.
        main.findChild<QAction *>("mniProduct")->trigger();
        auto *products = qobject_cast<TfrmProduct *>(ExistingWindow("TfrmProduct"));
        QVERIFY(products);
        products->close();

        // The import window is fetched by class name with the main window as owner.
        auto *window = qobject_cast<TfrmImportProduct *>(WindowNamed("TfrmImportProduct", &main));
        QVERIFY(window);
        Child<QLineEdit>(window, "edtProductExcel")->setText(kFixtures + "/products.xls");
        runImport(window);
        // Five data rows: 3 stored, 2 failed. The message lists the failed rows with their sheet
        // row numbers and the reason for each.
        QCOMPARE(counters(window), QStringList({"3", "2", "0"}));
        QCOMPARE(env.prompts.texts(),
                 QStringList({"有 2 行未能导入：\n第 4 行：单价为空\n第 5 行：单价不是数字：abc"}));
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Error);
        // The product window, hidden, was read again; so is the picker.
        QCOMPARE(products->findChild<QGroupBox *>("gbList")->title(), QString("产品总数: 3"));
        // The editor's product picker must find a name stored by the import.
        auto *picker = Child<TProductPickerModel>(main.editor, "pickerModel");
        QVERIFY(picker->search("螺丝"));
        QCOMPARE(picker->rowCount(), 1);

        // Importing the same file again: every stored name is now a repeat.
        env.prompts.clear();
        runImport(window);
        // The same five rows again: 0 + 1 + 4 = 5. No row is newly stored, four count as repeats,
        // and one still fails.
        QCOMPARE(counters(window), QStringList({"0", "1", "4"})); // "Bolt" of row 5 is "bolt" now

        // Customers reach the customer window and the editor's customer box.
        main.findChild<QAction *>("mniCustomer")->trigger();
        auto *customerList = qobject_cast<TfrmCustomer *>(ExistingWindow("TfrmCustomer"));
        QVERIFY(customerList);
        auto *customerCount = Child<QGroupBox>(customerList, "gbList");
        // The customer list is open and empty before the import; its title must change without
        // reopening it.
        QCOMPARE(customerCount->title(), QString("客户总数: 0"));
        QTemporaryDir dir;
        const QString path = dir.filePath("customers.xlsx");
        QVERIFY(WorkbookWriter::write(path, WorkbookWriter::withTitle({{"K1", "新来的客户"}})));
        auto *customers = qobject_cast<TfrmImportCustomer *>(WindowNamed("TfrmImportCustomer", &main));
        QVERIFY(customers);
        Child<QLineEdit>(customers, "edtCustomerExcel")->setText(path);
        runImport(customers);
        QCOMPARE(counters(customers), QStringList({"1", "0", "0"}));
        QCOMPARE(customerCount->title(), QString("客户总数: 1"));
        // QTRY_VERIFY polls until the editor's customer box lists the new name or the timeout
        // ends.
        QTRY_VERIFY(Child<QComboBox>(main.editor, "cbbCustomerName")->findText("新来的客户") >= 0);
    }

    // Cancelling keeps the rows stored so far, and the counters show them.
    void cancelMidway_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("Escape") << true;
    }
    // Cancels when the first full batch is reported and checks the rows kept, then imports again
    // without cancelling.
    void cancelMidway()
    {
        QFETCH(bool, escape);
        TTestEnv env;
        QTemporaryDir dir;
        // 700 rows, so the import is still running after the first batch when the cancel arrives.
        const QString path = manyCustomers(dir, 700);
        QVERIFY(!path.isEmpty());
        TfrmImportCustomer window;
        auto *edtCustomerExcel = Child<QLineEdit>(&window, "edtCustomerExcel");
        auto *btnImport = Child<QPushButton>(&window, "btnImport");
        showActive(&window);
        edtCustomerExcel->setText(path);
        const auto cancelling =
            connect(&window, &TfrmImportBase::batchDone, this, [&window, escape](int done) {
                // Reacts only when batchDone reports TImportJob::BatchRows rows done; the expected
                // 250 below is what was stored when the cancel took effect.
                if (done != TImportJob::BatchRows)
                    return;
                // The progress dialog is found by object name at the moment of the batch; its
                // first push button is taken as its cancel button.
                auto *progress = window.findChild<QProgressDialog *>("dlgImportProgress");
                if (escape)
                    QTest::keyClick(progress, Qt::Key_Escape);
                else
                    progress->findChild<QPushButton *>()->click();
            });
        runImport(&window);
        QCOMPARE(counters(&window), QStringList({"250", "0", "0"}));
        QCOMPARE(count("tb_Customer"), 250);
        // After cancelling, the progress dialog is gone, the import button is enabled again and no
        // message was shown.
        QVERIFY(!window.findChild<QProgressDialog *>());
        QVERIFY(btnImport->isEnabled());
        QVERIFY(env.prompts.shown.isEmpty());

        // The next import goes on where the rows are not stored yet.
        disconnect(cancelling);
        runImport(&window);
        // The 250 rows already stored now count as repeats and the other 450 are stored: 450 + 250
        // = 700.
        QCOMPARE(counters(&window), QStringList({"450", "0", "250"}));
        QCOMPARE(count("tb_Customer"), 700);
    }

    // While one import runs neither window starts another, and the running
    // window cannot be closed.
    void oneImportAtATime()
    {
        TTestEnv env;
        QTemporaryDir dir;
        const QString path = manyCustomers(dir, 600);
        TfrmImportCustomer customers;
        TfrmImportProduct products;
        showActive(&customers);
        auto *customerPath = Child<QLineEdit>(&customers, "edtCustomerExcel");
        auto *customerImport = Child<QPushButton>(&customers, "btnImport");
        auto *productImport = Child<QPushButton>(&products, "btnImport");
        customerPath->setText(path);
        Child<QLineEdit>(&products, "edtProductExcel")->setText(kFixtures + "/products.xls");
        bool tried = false;
        // Acts on the first batch only: checks that the customer controls are locked, then tries a
        // product import and a close while the customer import runs.
        connect(&customers, &TfrmImportBase::batchDone, this, [&](int) {
            if (tried)
                return;
            tried = true;
            QVERIFY(!customerImport->isEnabled());
            QVERIFY(!customerPath->isEnabled());
            productImport->click();
            customers.close();
        });
        runImport(&customers);
        // Shows that the handler really ran while the import was in progress.
        QVERIFY(tried);
        // The product click only raises a hint, stores no product and leaves the product counters
        // at zero.
        QCOMPARE(env.prompts.texts(), QStringList({"正在导入另一个表格，请等它完成后再导入。"}));
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Hint);
        QCOMPARE(count("tb_Product"), 0);
        QCOMPARE(counters(&products), QStringList({"0", "0", "0"}));
        // The close request during the import was refused, and the import went on to store all 600
        // rows.
        QVERIFY(customers.isVisible());
        QCOMPARE(count("tb_Customer"), 600);
        // Once the import finishes, no window is registered as running.
        QVERIFY(!TfrmImportBase::runningImport());
    }

    // The picture asks for a file; the name, without blanks around it, becomes
    // the path. Cancelling keeps the path. The keyboard reaches the picture.
    void chooseFile()
    {
        TTestEnv env;
        TfrmImportProduct window;
        auto *edtProductExcel = Child<QLineEdit>(&window, "edtProductExcel");
        auto *imgSelectProductExcel = Child<QToolButton>(&window, "imgSelectProductExcel");
        showActive(&window);
        const QString before = edtProductExcel->text();
        // Each entry in fileAnswers answers one file dialog in turn; an empty answer acts as
        // cancel.
        env.prompts.fileAnswers << QString();
        imgSelectProductExcel->click();
        QCOMPARE(edtProductExcel->text(), before);

        env.prompts.fileAnswers << "  /data/产品.xlsx ";
        edtProductExcel->setFocus();
        // Tab from the path edit must land on the picture button; Space then presses it like a
        // click.
        QTest::keyClick(&window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), imgSelectProductExcel);
        QTest::keyClick(imgSelectProductExcel, Qt::Key_Space);
        // Blanks around the chosen name are trimmed, and dir() follows the new path.
        QCOMPARE(edtProductExcel->text(), QString("/data/产品.xlsx"));
        QCOMPARE(window.dir(), QString("/data/产品.xlsx"));
    }

    // The file dialog offers both kinds of workbook at once, first.
    void chooseFileOffersBothKinds()
    {
        TTestEnv env;
        // A local prompt handler that records the filter argument and answers as if cancelled.
        struct TFilters : TRecordingPrompts
        {
            QStringList filters;
            QString openFileName(const QString &, const QString &, const QString &filter) override
            {
                filters << filter;
                return {};
            }
        } prompts;
        InstallPromptHandler(&prompts);
        TfrmImportCustomer window;
        Child<QToolButton>(&window, "imgSelectCustomerExcel")->click();
        // The test's own handler goes back in before any check, because a failing QCOMPARE returns
        // and destroys the local handler.
        InstallPromptHandler(&env.prompts);
        QCOMPARE(prompts.filters.size(), 1);
        // Qt file filters are separated by ";;"; the first one must list both extensions together.
        QCOMPARE(prompts.filters[0].split(";;").first(), QString("Excel 工作簿 (*.xlsx *.xls)"));
    }

    // "打开模板目录" opens the data folder, where both templates lie.
    void openTemplateFolder()
    {
        TTestEnv env;
        TUrlRecorder recorder;
        // File URLs go to recorder.open instead of the desktop, and the handler is removed again
        // before the checks.
        QDesktopServices::setUrlHandler("file", &recorder, "open");
        TfrmImportCustomer window;
        auto *btnOpenFolder = Child<QPushButton>(&window, "btnOpenFolder");
        // Deletes the product template first, to show that the button writes both templates, not
        // only the one for this window.
        QFile::remove(env.dataPath("导入产品信息模板.xlsx"));
        btnOpenFolder->click();
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(recorder.opened.size(), 1);
        // Canonical paths are compared, so separator and trailing-slash differences do not matter.
        QCOMPARE(QFileInfo(recorder.opened[0].toLocalFile()).canonicalFilePath(),
                 QFileInfo(env.dataPath("")).canonicalFilePath());
        QVERIFY(QFile::exists(env.dataPath("导入客户信息模板.xlsx")));
        QVERIFY(QFile::exists(env.dataPath("导入产品信息模板.xlsx")));
    }
};

// Builds a QApplication, because the tests create widgets; the .moc include is needed for the
// Q_OBJECT classes defined in this file.
QTEST_MAIN(TestImportWindows)
#include "tst_import_windows.moc"
