#include "TestEnv.h"
#include "WorkbookWriter.h"

#include "basedata/CustomerStore.h"
#include "basedata/NameListStore.h"
#include "basedata/ProductStore.h"
#include "import/ImportJob.h"
#include "import/ImportTemplates.h"
#include "import/Workbook.h"
#include "import/WorkbookWorker.h"
#include "store/ADOHelper.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

using WorkbookWriter::Formatted;

Q_DECLARE_METATYPE(TImportKind)

namespace {

const QString kFixtures = QStringLiteral(TAVRIN_IMPORT_FIXTURES);

QString fixture(const QString &name)
{
    return kFixtures + '/' + name;
}

std::unique_ptr<TWorkbook> open(const QString &path, QString *error = nullptr)
{
    QString ignored;
    return Workbook::Open(path, TImportJob::Columns, error ? error : &ignored);
}

// A job over a workbook written for the test.
std::unique_ptr<TImportJob> jobFor(TImportKind kind, const QString &path)
{
    QString error;
    auto book = Workbook::Open(path, ImportColumns::SheetColumns, &error);
    if (!book)
        qWarning() << error;
    return book ? std::make_unique<TImportJob>(kind, std::move(book)) : nullptr;
}

QStringList column(const QString &sql)
{
    return GetFirstColumn(sql);
}

int count(const QString &table)
{
    return GetFirstValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// A package of the given parts, deflated, as a hostile workbook is made: the
// parts of a one-sheet workbook unless others are given.
bool writePackage(const QString &path, QList<std::pair<QByteArray, QByteArray>> parts)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const QList<std::pair<QByteArray, QByteArray>> frame = {
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel +
             "officeDocument\" Target=\"xl/workbook.xml\"/>"
             "</Relationships>"},
        {"xl/workbook.xml",
         "<workbook " + ns + "><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel +
             "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"" +
             rel +
             "sharedStrings\" Target=\"sharedStrings.xml\"/>"
             "</Relationships>"}};
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    for (const auto &[name, bytes] : frame + parts) {
        if (zipOpenNewFileInZip64(zip, name.constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  6, 1) != ZIP_OK ||
            zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK)
            return false;
    }
    return zipClose(zip, nullptr) == ZIP_OK;
}

QByteArray sheetXml(const QByteArray &rows)
{
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<Formatted>();
        qputenv("TAVRIN_READ_WORKBOOK", TAVRIN_READ_WORKBOOK);
    }

    // What a cell shows, by what was stored in it and how it is formatted.
    void cellTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole number") << QVariant(12.0) << "12";
        QTest::newRow("decimal") << QVariant(12.5) << "12.5";
        QTest::newRow("sum that is not exact") << QVariant(0.1 + 0.2) << "0.3";
        QTest::newRow("negative") << QVariant(-3.25) << "-3.25";
        QTest::newRow("telephone as number") << QVariant(13812345678.0) << "13812345678";
        QTest::newRow("small") << QVariant(0.00001) << "1E-05";
        QTest::newRow("beyond 15 digits") << QVariant(123456789012345678.0) << "1.23456789012346E+17";
        QTest::newRow("zero") << QVariant(0.0) << "0";
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << "2024-03-05";
        QTest::newRow("date before March 1900") << QVariant(QDate(1900, 1, 1)) << "1900-01-01";
        QTest::newRow("date after the 1900 leap day") << QVariant(QDate(1900, 3, 1)) << "1900-03-01";
        QTest::newRow("date and time")
            << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 30))) << "2024-03-05 14:30:00";
        QTest::newRow("time") << QVariant(QTime(9, 5, 7)) << "09:05:07";
        QTest::newRow("boolean") << QVariant(true) << "TRUE";
        QTest::newRow("text with blanks") << QVariant(QString("  张三 ")) << "  张三 ";
        QTest::newRow("number stored as text") << QVariant(QString("0012")) << "0012";
        QTest::newRow("price with a currency sign") << QVariant(QString("￥12.50")) << "￥12.50";
        QTest::newRow("empty cell") << QVariant() << "";
        const auto formatted = [](double v, const char *code) {
            return QVariant::fromValue(Formatted{v, code});
        };
        QTest::newRow("two-decimal format") << formatted(12.5, "0.00") << "12.5";
        QTest::newRow("currency format") << formatted(8, "\"￥\"#,##0.00") << "8";
        QTest::newRow("percent") << formatted(0.5, "0%") << "0.5";
        QTest::newRow("scientific format") << formatted(1500, "0.00E+00") << "1500";
        QTest::newRow("Chinese date format") << formatted(45356, "yyyy\"年\"m\"月\"d\"日\"") << "2024-03-05";
        QTest::newRow("month and year") << formatted(45356, "mmm-yy") << "2024-03-05";
        QTest::newRow("hours and minutes") << formatted(0.75, "h:mm") << "18:00:00";
        QTest::newRow("date with locale") << formatted(45356, "[$-804]yyyy/m/d") << "2024-03-05";
        QTest::newRow("quoted letters are no date") << formatted(7, "0\" days\"") << "7";
        QTest::newRow("code in a zero-padded format") << formatted(123, "00000") << "00123";
        QTest::newRow("zero-padded with decimals") << formatted(7.5, "000.00") << "007.50";
        QTest::newRow("negative zero-padded") << formatted(-5, "000;-000") << "-005";
        QTest::newRow("wider than its format") << formatted(123456, "000") << "123456";
    }
    void cellTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath("cells.xlsx");
        QVERIFY(WorkbookWriter::write(path, {{"title"}, {QVariant(), value}}));
        QString error;
        const auto book = open(path, &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->cellText(2, 2), text);
        QCOMPARE(book->cellText(2, 1), QString());
    }

    // Workbooks libxlsxwriter does not write: made by hand, and an .xls file.
    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("cells"); // "row,column=text"
        QTest::newRow("first sheet is not the first file")
            << "sheet-order.xlsx" << 3 << QStringList{"1,2=客户名称", "2,2=第一个工作表", "3,1=K02"};
        QTest::newRow("rich text and escapes")
            << "rich-text.xlsx" << 2 << QStringList{"2,2=华东 五金", "2,3=一行\r两行 a_x0041_b", "1,1="};
        QTest::newRow("cached formula values")
            << "cached-formula.xlsx" << 2
            << QStringList{"2,1=0.3", "2,2=螺丝 M3", "2,3=TRUE", "2,4=#DIV/0!", "2,5="};
        // Formulas keep their last values, codes their zeros.
        QTest::newRow("xls formulas and padded codes") << "formulas.xls" << 5
                                                       << QStringList{"2,1=00123",
                                                                      "2,2=螺丝 M3",
                                                                      "2,3=个",
                                                                      "2,4=7",
                                                                      "2,5=TRUE",
                                                                      "3,1=00045",
                                                                      "3,4=0.3",
                                                                      "3,5=#DIV/0!",
                                                                      "4,1=123456",
                                                                      "4,2=",
                                                                      "4,4=2024-03-05",
                                                                      "4,5=FALSE",
                                                                      "5,2=" + QString(300, QChar(u'长'))};
        QTest::newRow("xls") << "products.xls" << 6
                             << QStringList{"1,2=产品名称", "2,4=12",         "3,2= 螺母 ",
                                            "3,4=0.3",      "3,5=2024-03-05", "4,2=",
                                            "5,1=7",        "5,4=abc",        "6,5=13812345678"};
    }
    void fixtures()
    {
        QFETCH(QString, file);
        QFETCH(int, rows);
        QFETCH(QStringList, cells);
        QString error;
        const auto book = open(fixture(file), &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->rowCount(), rows);
        for (const QString &cell : cells) {
            const QStringList parts = cell.section('=', 0, 0).split(',');
            QCOMPARE(book->cellText(parts[0].toInt(), parts[1].toInt()), cell.section('=', 1));
        }
    }

    // The row count is the last row holding a value, counted from row 1 even
    // when the sheet's data starts lower; formatted empty cells do not count.
    void rowCount()
    {
        QTemporaryDir dir;
        const QString lower = dir.filePath("lower.xlsx");
        QVERIFY(WorkbookWriter::write(lower, {{"title"}, {"a"}, {QVariant()}, {"b"}}, 3));
        auto book = open(lower);
        QVERIFY(book);
        QCOMPARE(book->rowCount(), 6);
        QCOMPARE(book->cellText(6, 1), QString("b"));

        const QString formatted = dir.filePath("formatted.xlsx");
        lxw_workbook *wb = workbook_new(QFile::encodeName(formatted).constData());
        lxw_worksheet *sheet = workbook_add_worksheet(wb, nullptr);
        lxw_format *bold = workbook_add_format(wb);
        format_set_bold(bold);
        worksheet_write_string(sheet, 0, 0, "title", nullptr);
        worksheet_write_string(sheet, 1, 7, "far right", nullptr); // column H counts for the rows
        worksheet_write_blank(sheet, 40, 0, bold);
        worksheet_set_row(sheet, 60, 30, bold);
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
        book = open(formatted);
        QVERIFY(book);
        QCOMPARE(book->rowCount(), 2);
        QCOMPARE(book->cellText(2, 8), QString()); // beyond the kept columns
    }

    // Files that are no workbook, or not whole, or too large, are refused with
    // a message that says so.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing"
                                 << "文件不存在";
        QTest::newRow("empty") << "empty"
                               << "文件是空的";
        QTest::newRow("renamed text file") << "text"
                                           << "不是 Excel 工作簿";
        QTest::newRow("zip without a workbook") << "zip"
                                                << "不是 Excel 工作簿（压缩包中没有工作簿）";
        QTest::newRow("truncated") << "truncated"
                                   << "已损坏或不完整";
        QTest::newRow("damaged inside") << "damaged"
                                        << "已损坏或不完整";
        QTest::newRow("too many rows") << "rows"
                                       << "超过 100000 行的上限";
        QTest::newRow("encrypted") << "encrypted"
                                   << "设有打开密码";
        QTest::newRow("xls with a password") << "protected"
                                             << "工作簿受密码保护，请先在 Excel 中取消密码再导入：";
        QTest::newRow("xls that crashes FreeXL") << "freexl"
                                                 << "无法读取工作簿：读取时出错中止，工作簿可能已损坏";
        QTest::newRow("damaged OLE file") << "ole"
                                          << "已损坏或不完整";
    }
    void refusedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("book.xlsx");
        const auto save = [&](const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // A real workbook of some size, so that a cut or a changed byte lands inside its parts.
        QList<QVariantList> rows = {{"title"}};
        for (int i = 0; i < 400; ++i)
            rows.append({QString("C%1").arg(i), QString("客户 %1").arg(i * 7919)});
        const QString real = dir.filePath("real.xlsx");
        QVERIFY(WorkbookWriter::write(real, rows));
        QFile realFile(real);
        QVERIFY(realFile.open(QIODevice::ReadOnly));
        QByteArray bytes = realFile.readAll();

        if (kind == "empty") {
            save({});
        } else if (kind == "text") {
            save("助记码,客户名称\nC1,张三\n");
        } else if (kind == "zip") {
            QVERIFY(QFile::copy(fixture("not-a-workbook.zip"), path));
        } else if (kind == "truncated") {
            save(bytes.left(bytes.size() / 2));
        } else if (kind == "damaged") {
            // Inside the sheet's compressed data (the largest part, stored first).
            const qsizetype at = bytes.indexOf("xl/worksheets/sheet1.xml") + 200;
            for (qsizetype i = at; i < at + 64; ++i)
                bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
            save(bytes);
        } else if (kind == "rows") {
            lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
            lxw_worksheet *sheet = workbook_add_worksheet(wb, nullptr);
            worksheet_write_string(sheet, 0, 0, "title", nullptr);
            worksheet_write_string(sheet, Workbook::MaxRows, 1, "one row too many", nullptr);
            QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
        } else if (kind == "freexl") {
            // A workbook of ours with two bytes changed; FreeXL frees a wild pointer on it.
            QVERIFY(QFile::copy(kFixtures + "/../../../fuzz/crashes/workbook/freexl-bad-free.xls", path));
        } else if (kind == "protected") {
            QVERIFY(QFile::copy(fixture("protected.xls"), path));
        } else if (kind == "encrypted" || kind == "ole") {
            // An OLE container; a workbook saved with a password holds its
            // package in the stream "EncryptedPackage".
            QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
            ole.append(QByteArray(1024, '\0'));
            if (kind == "encrypted")
                ole.append(QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32));
            ole.append(QByteArray(1024, '\0'));
            save(ole);
        }
        QString error;
        QVERIFY(!open(path, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        if (kind != "rows" && kind != "missing")
            QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    }

    // A reader that crashes, never ends or swells beyond its memory is a
    // message; this program goes on and stores nothing.
    void readerFaults_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("crash") << QByteArray("crash") << "无法读取工作簿：读取时出错中止，工作簿可能已损坏";
        QTest::newRow("hang") << QByteArray("hang") << "无法读取工作簿：2 秒内没有读完";
        QTest::newRow("memory") << QByteArray("memory") << "无法读取工作簿：读取用到的内存超过 256 MB";
    }
    void readerFaults()
    {
        QFETCH(QByteArray, fault);
        QFETCH(QString, message);
        TTestEnv env;
        QTemporaryDir dir;
        const QString path = dir.filePath("customers.xlsx");
        QVERIFY(WorkbookWriter::write(path, WorkbookWriter::withTitle({{"C1", "张三"}})));
        const WorkbookWorker::TLimits before = WorkbookWorker::Limits();
        WorkbookWorker::SetLimits({2, 256ll * 1024 * 1024});
        qputenv("TAVRIN_READER_FAULT", fault);
        QString error;
        QElapsedTimer clock;
        clock.start();
        const auto book = open(path, &error);
        qunsetenv("TAVRIN_READER_FAULT");
        WorkbookWorker::SetLimits(before);
        QVERIFY(!book);
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QVERIFY2(error.endsWith(QDir::toNativeSeparators(path)), qPrintable(error));
        QVERIFY(clock.elapsed() < 30000);
        // The reader works again for the next workbook.
        QVERIFY(jobFor(TImportKind::Customers, path));
        QCOMPARE(count("tb_Customer"), 0);
    }

    // Workbooks made to exhaust a reader are refused with what is wrong, quickly.
    void hostileWorkbooks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("zip bomb") << "bomb"
                                  << "解压后是压缩时的";
        QTest::newRow("huge cell") << "cell"
                                   << "单元格 A2 的文字超过 32767 个字符";
        QTest::newRow("huge shared string") << "string"
                                            << "一条文字超过 32767 个字符";
        QTest::newRow("millions of shared strings") << "strings"
                                                    << "工作簿的共享文字超过 1000000 条";
        QTest::newRow("many zip entries") << "entries"
                                          << "压缩包中有 10004 个文件";
        QTest::newRow("XML bomb") << "dtd"
                                  << "文档类型声明（DTD）";
    }
    void hostileWorkbooks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("hostile.xlsx");
        const QByteArray titleRow =
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>助记码</t></is></c></row>";
        QByteArray varied; // text that does not pack tightly
        for (int i = 0; varied.size() < 40000; ++i)
            varied += QByteArray::number(i * 7919 % 100003);
        QList<std::pair<QByteArray, QByteArray>> parts;
        if (kind == "bomb") {
            parts = {{"xl/worksheets/sheet1.xml",
                      sheetXml(titleRow + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>" +
                               QByteArray(60 * 1024 * 1024, ' ') + "</t></is></c></row>")}};
        } else if (kind == "cell") {
            parts = {
                {"xl/worksheets/sheet1.xml",
                 sheetXml(titleRow + "<row r=\"2\"><c r=\"A2\" t=\"str\"><v>" + varied + "</v></c></row>")}};
        } else if (kind == "string" || kind == "strings") {
            QByteArray items;
            if (kind == "string") {
                items = "<si><t>" + varied + "</t></si>";
            } else {
                for (int i = 0; i <= 1000000; ++i)
                    items += "<si><t>" + QByteArray::number(i) + "</t></si>";
            }
            parts = {{"xl/sharedStrings.xml",
                      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + items +
                          "</sst>"},
                     {"xl/worksheets/sheet1.xml", sheetXml(titleRow)}};
        } else if (kind == "entries") {
            parts = {{"xl/worksheets/sheet1.xml", sheetXml(titleRow)}};
            for (int i = 0; i < 10000; ++i)
                parts.append({"xl/media/image" + QByteArray::number(i) + ".png", "x"});
        } else if (kind == "dtd") {
            QByteArray entities = "<!ENTITY a \"aaaaaaaaaa\">";
            for (char e = 'b'; e <= 'j'; ++e)
                entities += QByteArray("<!ENTITY ") + e + " \"" +
                            QByteArray(10, '&').replace("&", QByteArray("&") + char(e - 1) + ";") + "\">";
            parts = {
                {"xl/worksheets/sheet1.xml",
                 "<?xml version=\"1.0\"?><!DOCTYPE worksheet [" + entities + "]>" +
                     sheetXml(titleRow +
                              "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>&j;</t></is></c></row>")}};
        }
        QVERIFY(writePackage(path, parts));
        QString error;
        QVERIFY(!open(path, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    }

    // The rows of a customer list as they are typed over years: blanks around
    // names, a blank row, a name already on file in other letter case, a name
    // repeated further down.
    void customers()
    {
        TTestEnv env;
        QVERIFY(InsertCustomer({0, "", "ACME Ltd", "", "", ""}));
        QTemporaryDir dir;
        const QString path = dir.filePath("customers.xlsx");
        QVERIFY(
            WorkbookWriter::write(path, WorkbookWriter::withTitle({
                                            {"C1", " 张三 ", "李四", 13812345678.0, "北京 路 1 号 "}, // row 2
                                            {},                                              // row 3: blank
                                            {"C2", "华东五金", "王五", "0755-1234", "深圳"}, // row 4
                                            {"C3", "acme ltd", "x", "y", "z"},               // row 5: on file
                                            {"C4", "华东五金", "", "", ""},     // row 6: repeated
                                            {"C5", "O'Brien & Co", "", "", ""}, // row 7
                                        })));
        auto job = jobFor(TImportKind::Customers, path);
        QVERIFY(job);
        QCOMPARE(job->rowCount(), 6);
        job->runToEnd();
        QCOMPARE(job->successCount(), 4);
        QCOMPARE(job->repeatCount(), 2);
        QCOMPARE(job->failCount(), 0);
        QVERIFY(env.prompts.shown.isEmpty());
        QCOMPARE(column("SELECT CustomerName FROM tb_Customer ORDER BY id"),
                 QStringList({"ACME Ltd", " 张三 ", "", "华东五金", "O'Brien & Co"}));
        QCOMPARE(
            column("SELECT Code || '|' || CustomerRealName || '|' || CustomerPhone || '|' || CustomerAddress "
                   "FROM tb_Customer WHERE CustomerName = ' 张三 '"),
            QStringList({"C1|李四|13812345678|北京 路 1 号 "}));
    }

    // Only the title row, or nothing at all: no row is read.
    void nothingToImport_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::newRow("only the title row") << WorkbookWriter::withTitle({});
        QTest::newRow("empty sheet") << QList<QVariantList>{};
    }
    void nothingToImport()
    {
        QFETCH(QList<QVariantList>, rows);
        TTestEnv env;
        QTemporaryDir dir;
        const QString path = dir.filePath("empty.xlsx");
        QVERIFY(WorkbookWriter::write(path, rows));
        auto job = jobFor(TImportKind::Products, path);
        QVERIFY(job);
        QCOMPARE(job->rowCount(), 0);
        QVERIFY(job->atEnd());
        job->runToEnd();
        QCOMPARE(job->successCount() + job->failCount() + job->repeatCount(), 0);
        QCOMPARE(count("tb_Product"), 0);
    }

    // A price that is not a number fails its row; the rows around it are stored.
    void products()
    {
        TTestEnv env;
        QTemporaryDir dir;
        const QString path = dir.filePath("products.xlsx");
        QVERIFY(WorkbookWriter::write(
            path, WorkbookWriter::withTitle({
                      {"P1", "螺丝", "个", 0.1 + 0.2, "常用"}, // row 2
                      {"P2", "螺母", "个", "abc", ""},         // row 3: bad price
                      {"P3", "垫片", " 包 ", " 8 ", ""},       // row 4: price as text
                      {"P4", "扳手", "把", "￥12.50", ""},     // row 5: sign in the text
                      {"P5", "钳子", "把", QVariant::fromValue(Formatted{9.5, "\"￥\"0.00"})}, // row 6
                      {"P6", "锤子", "把", QVariant(), ""}, // row 7: no price
                      {"P7", "螺丝", "盒", "x", ""},        // row 8: repeat first
                  })));
        auto job = jobFor(TImportKind::Products, path);
        QVERIFY(job);
        job->runToEnd();
        QCOMPARE(job->successCount(), 3);
        QCOMPARE(job->failCount(), 3);
        QCOMPARE(job->repeatCount(), 1);
        QVERIFY(env.prompts.shown.isEmpty());
        QCOMPARE(
            column("SELECT Name || '|' || Unit || '|' || printf('%.2f', Price) FROM tb_Product ORDER BY ID"),
            QStringList({"螺丝|个|0.30", "垫片| 包 |8.00", "钳子|把|9.50"}));
        const QList<TImportFailure> failures = job->failures();
        QCOMPARE(failures.size(), 3);
        QCOMPARE(failures[0].row, 3);
        QCOMPARE(failures[0].reason, QString("单价不是数字：abc"));
        QCOMPARE(failures[1].row, 5);
        QCOMPARE(failures[2].row, 7);
        QCOMPARE(failures[2].reason, QString("单价为空"));
    }

    // Each stored product's unit joins the unit list, as when the product
    // window stores it: once, whatever its letter case or blanks; an empty unit,
    // and the unit of a row not stored, add nothing.
    void productUnitsJoinTheList()
    {
        TTestEnv env;
        QVERIFY(InsertName(TNameList::ProductUnit, "Box"));
        QTemporaryDir dir;
        const QString path = dir.filePath("units.xlsx");
        QVERIFY(WorkbookWriter::write(path, WorkbookWriter::withTitle({
                                                {"P1", "螺丝", "个", 1},
                                                {"P2", "螺母", "箱", 2},
                                                {"P3", "垫片", "个", 3},
                                                {"P4", "扳手", " BOX ", 4},
                                                {"P5", "钳子", "", 5},
                                                {"P6", "锤子", "桶", "abc"}, // fails: no price
                                                {"P7", "螺丝", "盒", 6},     // repeat: not stored
                                            })));
        auto job = jobFor(TImportKind::Products, path);
        QVERIFY(job);
        job->runToEnd();
        QCOMPARE(job->successCount(), 5);
        QVERIFY(env.prompts.shown.isEmpty());
        QCOMPARE(column("SELECT Name FROM tb_ProductUnit ORDER BY ID"), QStringList({"Box", "个", "箱"}));
        QCOMPARE(column("SELECT Unit FROM tb_Product ORDER BY ID"),
                 QStringList({"个", "箱", "个", " BOX ", ""}));
    }

    // The .xls reader feeds the import the same way.
    void productsFromXls()
    {
        TTestEnv env;
        auto job = jobFor(TImportKind::Products, fixture("products.xls"));
        QVERIFY(job);
        job->runToEnd();
        // Rows 2, 3 and 6 stored; the blank row 4 and "abc" in row 5 fail; "bolt"
        // is new because "Bolt" failed.
        QCOMPARE(job->successCount(), 3);
        QCOMPARE(job->failCount(), 2);
        QCOMPARE(job->repeatCount(), 0);
        QCOMPARE(column("SELECT Code || '|' || Name || '|' || Remark FROM tb_Product ORDER BY ID"),
                 QStringList({"P001|螺丝 M3|常用", "P002| 螺母 |2024-03-05", "P004|bolt|13812345678"}));
    }

    // A price worked out by a formula is stored as the number it came to, in
    // .xls as in .xlsx; a code keeps its zeros.
    void formulaPriceFromXls()
    {
        TTestEnv env;
        auto job = jobFor(TImportKind::Products, fixture("formulas.xls"));
        QVERIFY(job);
        job->runToEnd();
        QCOMPARE(column("SELECT Code || '|' || Name || '|' || printf('%.2f', Price) || '|' || Remark "
                        "FROM tb_Product ORDER BY ID"),
                 QStringList({"00123|螺丝 M3|7.00|TRUE", "00045|垫片|0.30|#DIV/0!"}));
    }

    // A row the database refuses is a failure with the database's words; no box
    // is shown for it and the rows around it stay.
    void databaseRefusesARow()
    {
        TTestEnv env;
        QSqlQuery q(Database());
        QVERIFY(q.exec("CREATE TRIGGER refuse BEFORE INSERT ON tb_Customer WHEN NEW.CustomerName = 'BAD' "
                       "BEGIN SELECT RAISE(ABORT, 'refused here'); END"));
        QTemporaryDir dir;
        const QString path = dir.filePath("customers.xlsx");
        QVERIFY(
            WorkbookWriter::write(path, WorkbookWriter::withTitle({{"1", "A"}, {"2", "BAD"}, {"3", "B"}})));
        auto job = jobFor(TImportKind::Customers, path);
        QVERIFY(job);
        job->runToEnd();
        QCOMPARE(job->successCount(), 2);
        QCOMPARE(job->failCount(), 1);
        QVERIFY2(env.prompts.shown.isEmpty(), qPrintable(env.prompts.texts().join('\n')));
        QCOMPARE(job->failures().value(0).row, 3);
        QVERIFY2(job->failures().value(0).reason.contains("refused here"),
                 qPrintable(job->failures()[0].reason));
        QCOMPARE(column("SELECT CustomerName FROM tb_Customer ORDER BY id"), QStringList({"A", "B"}));
        // Boxes shown after the import reach the window's handler again.
        MsgHint("after");
        QCOMPARE(env.prompts.texts(), QStringList({"after"}));
    }

    // One message lists the failed rows: the first twenty, then how many more.
    void failureReport()
    {
        TTestEnv env;
        QList<QVariantList> data;
        for (int i = 0; i < 25; ++i)
            data.append({"", QString("产品%1").arg(i), "", QString("价%1").arg(i)});
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.xlsx");
        QVERIFY(WorkbookWriter::write(path, WorkbookWriter::withTitle(data)));
        auto job = jobFor(TImportKind::Products, path);
        QVERIFY(job);
        job->runToEnd();
        const QStringList lines = job->failureReport().split('\n');
        QCOMPARE(lines.size(), 22);
        QCOMPARE(lines.first(), QString("有 25 行未能导入："));
        QCOMPARE(lines[1], QString("第 2 行：单价不是数字：价0"));
        QCOMPARE(lines[20], QString("第 21 行：单价不是数字：价19"));
        QCOMPARE(lines.last(), QString("……还有 5 行未列出。"));
    }

    // Rows are stored batch by batch: stopping after a batch keeps its rows and
    // the counters say so; going on later stores the rest.
    void batches()
    {
        TTestEnv env;
        QList<QVariantList> data;
        for (int i = 0; i < 600; ++i)
            data.append({QString("C%1").arg(i), QString("客户%1").arg(i)});
        QTemporaryDir dir;
        const QString path = dir.filePath("many.xlsx");
        QVERIFY(WorkbookWriter::write(path, WorkbookWriter::withTitle(data)));
        auto job = jobFor(TImportKind::Customers, path);
        QVERIFY(job);
        job->runBatch();
        QCOMPARE(job->rowsDone(), TImportJob::BatchRows);
        QCOMPARE(job->successCount(), TImportJob::BatchRows);
        QCOMPARE(count("tb_Customer"), TImportJob::BatchRows);
        QVERIFY(!job->atEnd());
        job->runToEnd();
        QCOMPARE(count("tb_Customer"), 600);
        QCOMPARE(column("SELECT CustomerName FROM tb_Customer ORDER BY id DESC LIMIT 1"),
                 QStringList({"客户599"}));
    }

    // Row 1 names the columns: the template's titles in any order, other
    // columns ignored, stored into their own fields.
    void columnsByTitle_data()
    {
        QTest::addColumn<QVariantList>("titles");
        QTest::addColumn<QVariantList>("row");
        QTest::addColumn<QString>("stored"); // code|name|contact|phone|address
        QTest::newRow("another order") << QVariantList{"客户名称", "助记码", "客户电话", "联系人", "送货地址"}
                                       << QVariantList{"华东五金", "K01", "0755-1234", "王五", "深圳"}
                                       << "K01|华东五金|王五|0755-1234|深圳";
        QTest::newRow("extra columns, far to the right")
            << QVariantList{"序号", "备注", QVariant(), "联系人", "", "", "客户名称", "助记码"}
            << QVariantList{1, "x", "y", "王五", "", "", "华东五金", "K01"} << "K01|华东五金|王五||";
        QTest::newRow("blanks, colons and asterisks around titles")
            << QVariantList{" 送货地址 ", "*客户名称：", "助记码:"} << QVariantList{"深圳", "华东五金", "K01"}
            << "K01|华东五金|||深圳";
        QTest::newRow("known titles in their places, the others by place")
            << QVariantList{"助记码", "名称", "三", "四", "五"}
            << QVariantList{"K01", "华东五金", "王五", "1", "深圳"} << "K01|华东五金|王五|1|深圳";
    }
    void columnsByTitle()
    {
        QFETCH(QVariantList, titles);
        QFETCH(QVariantList, row);
        QFETCH(QString, stored);
        TTestEnv env;
        QTemporaryDir dir;
        const QString path = dir.filePath("customers.xlsx");
        QVERIFY(WorkbookWriter::write(path, {titles, row}));
        auto job = jobFor(TImportKind::Customers, path);
        QVERIFY(job);
        QCOMPARE(job->refusal(), QString());
        job->runToEnd();
        QCOMPARE(job->successCount(), 1);
        QCOMPARE(
            column("SELECT Code || '|' || CustomerName || '|' || CustomerRealName || '|' || CustomerPhone "
                   "|| '|' || CustomerAddress FROM tb_Customer"),
            QStringList{stored});
    }

    // A title row the import cannot read is refused, saying which titles it
    // wants; nothing is stored.
    void titleRowRefused_data()
    {
        QTest::addColumn<TImportKind>("kind");
        QTest::addColumn<QVariantList>("titles");
        QTest::addColumn<QString>("message");
        const QString customers =
            "请在第一行写上这些标题（顺序不限）：助记码、客户名称、联系人、客户电话、送货地址";
        const QString products = "请在第一行写上这些标题（顺序不限）：助记码、产品名称、单位、单价、备注";
        QTest::newRow("names none") << TImportKind::Customers
                                    << QVariantList{"Code", "Name", "Contact", "Phone", "Address"}
                                    << "第一行（标题行）中没有认得出的列标题，无法确定每列的内容。\n" +
                                           customers;
        QTest::newRow("names none, products")
            << TImportKind::Products << QVariantList{"编号", "品名", "规格"}
            << "第一行（标题行）中没有认得出的列标题，无法确定每列的内容。\n" + products;
        QTest::newRow("a title twice")
            << TImportKind::Customers << QVariantList{"联系人", "客户名称", "客户名称"}
            << "标题行中「客户名称」出现了两次（第 B 列和第 C 列），不知道该读哪一列。";
        QTest::newRow("no name column") << TImportKind::Customers << QVariantList{"联系人", "助记码"}
                                        << "标题行中没有「客户名称」列。\n" + customers;
        QTest::newRow("no price column") << TImportKind::Products << QVariantList{"产品名称", "助记码"}
                                         << "标题行中没有「单价」列。\n" + products;
    }
    void titleRowRefused()
    {
        QFETCH(TImportKind, kind);
        QFETCH(QVariantList, titles);
        QFETCH(QString, message);
        TTestEnv env;
        QTemporaryDir dir;
        const QString path = dir.filePath("list.xlsx");
        QVERIFY(WorkbookWriter::write(path, {titles, {"K01", "华东五金", "王五", "个", "x"}}));
        auto job = jobFor(kind, path);
        QVERIFY(job);
        QCOMPARE(job->refusal(), message);
        QCOMPARE(job->rowCount(), 0);
        job->runToEnd();
        QCOMPARE(count("tb_Customer") + count("tb_Product"), 0);
    }

    // A sheet without a title row (row 1 holds a number, a telephone or a
    // price) is read in the template's order from row 1 on, and says so.
    void firstRowIsData()
    {
        TTestEnv env;
        QTemporaryDir dir;
        const QString path = dir.filePath("products.xlsx");
        QVERIFY(WorkbookWriter::write(path, {{"P1", "螺丝", "个", 0.5, "常用"}, {"P2", "螺母", "个", 2}}));
        auto job = jobFor(TImportKind::Products, path);
        QVERIFY(job);
        QCOMPARE(job->refusal(), QString());
        QCOMPARE(job->firstRow(), 1);
        QCOMPARE(job->rowCount(), 2);
        QCOMPARE(
            job->columnsText(),
            QString("第一行没有标题，按模板的列顺序（助记码、产品名称、单位、单价、备注）从第 1 行起导入。"));
        job->runToEnd();
        QCOMPARE(job->successCount(), 2);
        QCOMPARE(
            column("SELECT Code || '|' || Name || '|' || printf('%.2f', Price) FROM tb_Product ORDER BY ID"),
            QStringList({"P1|螺丝|0.50", "P2|螺母|2.00"}));

        // A title row says how it is read.
        const QString titled = dir.filePath("titled.xlsx");
        QVERIFY(WorkbookWriter::write(titled, {{"单价", "产品名称", "单位"}, {1, "垫片", "包"}}));
        job = jobFor(TImportKind::Products, titled);
        QVERIFY(job);
        QCOMPARE(job->columnsText(),
                 QString("按标题行读取：产品名称=B列，单位=C列，单价=A列；表中没有助记码、备注，留空。"));
        // Titles the import does not know, read by their place, say so.
        QVERIFY(WorkbookWriter::write(titled, WorkbookWriter::withTitle({{"P1", "垫片", "包", 1}})));
        job = jobFor(TImportKind::Products, titled);
        QVERIFY(job);
        QCOMPARE(job->columnsText(),
                 QString("按标题行读取：助记码=A列，产品名称=B列（按位置），单位=C列（按位置），"
                         "单价=D列（按位置），备注=E列（按位置）。"));
    }

    // A code that another customer or product already has is stored as the
    // list windows store it, and the import names who has it.
    void reusedCodes_data()
    {
        QTest::addColumn<TImportKind>("kind");
        QTest::addColumn<QString>("holder");
        QTest::newRow("customers") << TImportKind::Customers << "客户";
        QTest::newRow("products") << TImportKind::Products << "产品";
    }
    void reusedCodes()
    {
        QFETCH(TImportKind, kind);
        QFETCH(QString, holder);
        TTestEnv env;
        const bool customers = kind == TImportKind::Customers;
        if (customers)
            QVERIFY(InsertCustomer({0, "k01", "张三", "", "", ""}));
        else
            QVERIFY(InsertProductWithUnit({0, "k01", "张三", "", TDecimal::fromHundredths(100), ""}));
        QTemporaryDir dir;
        const QString path = dir.filePath("list.xlsx");
        const QVariantList titles = customers ? QVariantList{"助记码", "客户名称"}
                                              : QVariantList{"助记码", "产品名称", "单位", "单价"};
        QVERIFY(WorkbookWriter::write(path, {titles,
                                             {"K01 ", "李四", "", 1},   // row 2: 张三's code
                                             {"K02", "王五", "", 1},    // row 3
                                             {"K02", "赵六", "", 1},    // row 4: 王五's, from row 3
                                             {"", "钱七", "", 1},       // row 5: no code
                                             {"K09", "张三", "", 1}})); // row 6: a repeat, not stored
        auto job = jobFor(kind, path);
        QVERIFY(job);
        job->runToEnd();
        QCOMPARE(job->successCount(), 4);
        QCOMPARE(job->repeatCount(), 1);
        const QList<TImportFailure> warnings = job->warnings();
        QCOMPARE(warnings.size(), 2);
        QCOMPARE(warnings[0].row, 2);
        QCOMPARE(warnings[0].reason, QString("助记码「K01 」已用于%1「张三」").arg(holder));
        QCOMPARE(warnings[1].row, 4);
        QCOMPARE(warnings[1].reason, QString("助记码「K02」已用于%1「王五」").arg(holder));
        QCOMPARE(job->warningReport().split('\n').first(),
                 QString("有 2 行的助记码已有人在用（这些行已导入，请核对）："));
    }

    // The templates: written when missing, a title row and no data; an
    // existing file is left alone.
    void templates_data()
    {
        QTest::addColumn<TImportKind>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("customers") << TImportKind::Customers << "导入客户信息模板.xlsx"
                                   << QStringList{"助记码", "客户名称", "联系人", "客户电话", "送货地址"};
        QTest::newRow("products") << TImportKind::Products << "导入产品信息模板.xlsx"
                                  << QStringList{"助记码", "产品名称", "单位", "单价", "备注"};
    }
    void templates()
    {
        QFETCH(TImportKind, kind);
        QFETCH(QString, file);
        QFETCH(QStringList, titles);
        TTestEnv env;
        const QString path = env.dataPath(file);
        QVERIFY(!QFile::exists(path));
        QString error;
        QVERIFY2(ImportTemplates::Ensure(kind, &error), qPrintable(error));
        QCOMPARE(ImportTemplates::Path(kind), QDir::toNativeSeparators(path));
        const auto book = open(path);
        QVERIFY(book);
        QCOMPARE(book->rowCount(), 1);
        QStringList read;
        for (int c = 1; c <= 5; ++c)
            read << book->cellText(1, c);
        QCOMPARE(read, titles);
        // No temporary file is left behind.
        QCOMPARE(QDir(env.dataPath("")).entryList({".tavrin-tmp-*"}, QDir::Files | QDir::Hidden),
                 QStringList());

        QFile mine(path);
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("the user's own");
        mine.close();
        QVERIFY(ImportTemplates::Ensure(kind));
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("the user's own"));
    }
};

QTEST_MAIN(TestImport)
#include "tst_import.moc"
