/*
 * Tests the template layer: turning attribute text into colours, numbers, booleans and sets,
 * decoding GBK bytes and picture property data, reading the older GBK form and the newer UTF-8
 * form into a TReport of pages, bands and objects, refusing malformed or oversized input with a
 * located message, and writing templates back. Most tests follow one path: bytes or a fixture go
 * through ReadFr3 or LoadFr3 into a TReport, are inspected or changed, then go through WriteFr3
 * and are read again. The two reports are compared with ==, and the two outputs byte for byte.
 * Private static helpers build the inputs: picture property streams, size-prefixed blobs, a
 * one-page template and deep nesting. No state is shared between slots.
 */
#include "ReportFixture.h"
#include "report/Fr3Reader.h"
#include "report/Fr3Writer.h"
#include "report/PictureData.h"
#include "report/ReportModel.h"
#include "report/ReportValues.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// Templates: attribute values, pictures, reading both file forms, writing, round trips.
class TestReport : public QObject
{
    Q_OBJECT

    static const TReportBand *band(const TReport &report, const QString &name)
    {
        // Searches every page's bands in order and returns the first band with that name, or
        // nullptr. The pointer points into report, so it stays valid only while report lives and
        // its band lists are not changed.
        for (const TReportPage &page : report.pages)
            for (const TReportBand &b : page.bands)
                if (b.name == name)
                    return &b;
        return nullptr;
    }
    static QByteArray imageBytes(const QImage &image, const char *format)
    {
        // Encodes the image in the named Qt format into memory rather than a file; if saving fails
        // the returned array is empty.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }
    // The property stream of a picture: 04 "Data" 0A <length> <class name> <graphic>.
    static QString propData(const QByteArray &className, const QByteArray &graphic)
    {
        // The payload is a one-byte class-name length, the name, then the graphic; for
        // "TPngObject" that is 1 + 10 bytes before the image. The whole stream is 6 header bytes,
        // a 4-byte little-endian payload length and the payload, returned as upper-case hex.
        QByteArray payload;
        payload.append(char(className.size())).append(className).append(graphic);
        char length[4];
        qToLittleEndian<qint32>(qint32(payload.size()), length);
        // The literal is split after \x04 because a hex escape would otherwise swallow the hex
        // letters D and a that follow; the explicit size 6 takes exactly 0x04, Data and 0x0A.
        return QString::fromLatin1((QByteArray("\x04"
                                               "Data\x0A",
                                               6) +
                                    QByteArray(length, 4) + payload)
                                       .toHex()
                                       .toUpper());
    }
    static QByteArray sized(const QByteArray &bytes)
    {
        char size[4];
        qToLittleEndian<qint32>(qint32(bytes.size()), size);
        return QByteArray(size, 4) + bytes;
    }
    static QImage sample()
    {
        // Six different colours at known places, so a decode that flips the rows or mirrors the
        // columns fails the corner checks in pictureData.
        QImage image(3, 2, QImage::Format_RGB32);
        image.setPixelColor(0, 0, Qt::red);
        image.setPixelColor(1, 0, Qt::green);
        image.setPixelColor(2, 0, Qt::blue);
        image.setPixelColor(0, 1, Qt::white);
        image.setPixelColor(1, 1, Qt::black);
        image.setPixelColor(2, 1, Qt::yellow);
        return image;
    }

private Q_SLOTS:
    void colors_data()
    {
        // Colours are BGR: the low byte is red, so 255 is red and 16711680 (0xFF0000) is blue;
        // 8421504 is 0x808080, equal parts of each. The window-text rows give one system colour
        // with high byte 0x80 or 0xFF, as unsigned and as signed 32-bit text: 0x80000008 read
        // signed is -2147483648 + 8 = -2147483640.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("black") << "0" << QColor(Qt::black);
        QTest::newRow("BGR red") << "255" << QColor(255, 0, 0);
        QTest::newRow("BGR blue") << "16711680" << QColor(0, 0, 255);
        QTest::newRow("grey") << "8421504" << QColor(128, 128, 128);
        // 536870911 and the name clNone must both give a fully transparent colour.
        QTest::newRow("transparent") << "536870911" << QColor(Qt::transparent);
        QTest::newRow("clNone") << "clNone" << QColor(Qt::transparent);
        QTest::newRow("window text 0x80000008") << "2147483656" << QColor(Qt::black);
        QTest::newRow("window text 0xFF000008") << "4278190088" << QColor(Qt::black);
        QTest::newRow("window text negative 0x80") << "-2147483640" << QColor(Qt::black);
        QTest::newRow("window text negative 0xFF") << "-16777208" << QColor(Qt::black);
        // -16777211 is 0xFF000005 read as signed 32-bit, a system colour the reader gives as
        // white.
        QTest::newRow("window colour is white") << "-16777211" << QColor(Qt::white);
        QTest::newRow("named") << "clRed" << QColor(255, 0, 0);
        // A $ hex value keeps the same BGR order: $00FF0000 is blue, like 16711680.
        QTest::newRow("hex") << "$00FF0000" << QColor(0, 0, 255);
    }
    void colors()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        // Every row must parse; rgba() is compared, so only the channel values have to match.
        const auto parsed = ParseReportColor(text);
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->rgba(), color.rgba());
    }

    void values()
    {
        // A decimal comma is taken like a point and blanks around the number are ignored; empty or
        // non-numeric text gives no value rather than 0.
        QCOMPARE(ParseReportNumber("93,1"), std::optional<double>(93.1));
        QCOMPARE(ParseReportNumber(" 37.8 "), std::optional<double>(37.8));
        QVERIFY(!ParseReportNumber("abc"));
        QVERIFY(!ParseReportNumber(""));
        // True and False are accepted in any case, as are 1, 0 and -1, where -1 counts as true;
        // anything else gives no value.
        QCOMPARE(ParseReportBool("True"), std::optional<bool>(true));
        QCOMPARE(ParseReportBool("false"), std::optional<bool>(false));
        QCOMPARE(ParseReportBool("1"), std::optional<bool>(true));
        QCOMPARE(ParseReportBool("0"), std::optional<bool>(false));
        QCOMPARE(ParseReportBool("-1"), std::optional<bool>(true));
        QVERIFY(!ParseReportBool("maybe"));
        // Set names map to bits by their place in the list: ftLeft is bit 0 (1) and ftBottom bit 3
        // (8), so [ftLeft,ftBottom] is 9. A plain number is the mask itself, [] is 0, and one
        // unknown name fails the whole set.
        QCOMPARE(ParseReportSet("[ftLeft,ftBottom]", {"ftLeft", "ftRight", "ftTop", "ftBottom"}),
                 std::optional<int>(9));
        QCOMPARE(ParseReportSet("15", {"ftLeft"}), std::optional<int>(15));
        QCOMPARE(ParseReportSet("[]", {"ftLeft"}), std::optional<int>(0));
        QVERIFY(!ParseReportSet("[ftNowhere]", {"ftLeft"}));
        // Numbers are written with a point, and negative zero as 0, not -0.
        QCOMPARE(ReportNumberText(93.1), QString("93.1"));
        QCOMPARE(ReportNumberText(-0.0), QString("0"));
        // Writing a colour uses the same BGR order, and transparent comes back as the 536870911
        // that colors() reads as transparent.
        QCOMPARE(ReportColorText(QColor(0, 0, 255)), QString("16711680"));
        QCOMPARE(ReportColorText(QColor(Qt::transparent)), QString("536870911"));
    }

    void gbk()
    {
        // GBK double-byte pairs decode to characters and the plain ASCII bytes pass through
        // unchanged.
        QCOMPARE(DecodeGbk(QByteArray("\xCB\xCD\xBB\xF5\xB5\xA5 ok")), QString("送货单 ok"));
        // A cut-off or invalid sequence becomes one replacement character; the rest decodes.
        QCOMPARE(DecodeGbk(QByteArray("\xCB\xCD\xFF\xBB\xF5")), QString("送\uFFFD货"));
        // A lone lead byte at the end is a cut-off pair and becomes exactly one replacement
        // character.
        QCOMPARE(DecodeGbk(QByteArray("\xCB")), QString("\uFFFD"));
    }

    void pictureData_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<bool>("decodes");
        const QImage image = sample();
        // The PNG object row has the image bytes right after the class name, with no size prefix.
        QTest::newRow("PNG after the class name") << propData("TPngObject", imageBytes(image, "PNG")) << true;
        QTest::newRow("bitmap after an int32 size")
            << propData("TBitmap", sized(imageBytes(image, "BMP"))) << true;
        // An unknown class name still decodes when the bytes after its size are an image format Qt
        // recognises.
        QTest::newRow("unknown class, sniffed")
            << propData("TdxSmartImage", sized(imageBytes(image, "PNG"))) << true;
        // Hex with no property header at all is also taken as raw image bytes.
        QTest::newRow("bare PNG hex") << QString::fromLatin1(imageBytes(image, "PNG").toHex()) << true;
        // Lower-case hex with CR LF inserted at hex position 40 must decode the same, so case and
        // line breaks in the hex are ignored.
        QTest::newRow("lower case with line breaks")
            << propData("TPngObject", imageBytes(image, "PNG")).toLower().insert(40, "\r\n") << true;
        // A metafile gives a null image even behind a valid size: 40 bytes of 0x01 are not
        // decoded.
        QTest::newRow("metafile") << propData("TMetafile", sized(QByteArray(40, '\x01'))) << false;
        QTest::newRow("not hex") << "zz" << false;
        QTest::newRow("empty") << "" << false;
        // The first 60 hex characters are 30 bytes: 6 header, 4 length, 1 + 10 class name, leaving
        // 9 image bytes, fewer than the stated length, so nothing decodes.
        QTest::newRow("cut off") << propData("TPngObject", imageBytes(image, "PNG")).left(60) << false;
    }
    void pictureData()
    {
        QFETCH(QString, hex);
        QFETCH(bool, decodes);
        // A null image is the only failure signal; for rows that decode, the size and two opposite
        // corners show that orientation and colours survived.
        const QImage decoded = DecodePictureData(hex);
        QCOMPARE(!decoded.isNull(), decodes);
        if (decodes) {
            QCOMPARE(decoded.size(), QSize(3, 2));
            QCOMPARE(decoded.pixelColor(0, 0), QColor(Qt::red));
            QCOMPARE(decoded.pixelColor(2, 1), QColor(Qt::yellow));
        }
    }

    void jpegPicture()
    {
        // A flat colour is used because JPEG is lossy: the centre pixel only has to come within 12
        // of the red value 200.
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 30));
        const QImage decoded = DecodePictureData(propData("TJPEGImage", sized(imageBytes(image, "JPG"))));
        QCOMPARE(decoded.size(), QSize(16, 16));
        QVERIFY(qAbs(decoded.pixelColor(8, 8).red() - 200) < 12);
        // What the writer stores reads back as the same picture.
        QCOMPARE(DecodePictureData(EncodePictureData(sample())).convertToFormat(QImage::Format_RGB32),
                 sample());
    }

    void readsOldForm()
    {
        // old_form.fr3 holds a dialog page first and the report page second, as the isReportPage
        // checks require.
        const TReport report = LoadReportFixture("old_form.fr3");
        QCOMPARE(report.pages.size(), 2);
        // GBK attributes, the memo text in UTF-8.
        QCOMPARE(AttributeValue(report.attributes, "ReportOptions.Name"), QString("送货单（三等分）"));
        QCOMPARE(AttributeValue(report.attributes, "ScriptText.Text"), QString("begin\r\n\r\nend."));
        QVERIFY(!report.pages[0].isReportPage);
        const TReportPage &page = report.pages[1];
        QVERIFY(page.isReportPage);
        // Dimensions are numbers after reading; the file stores some with decimal commas, as the
        // PaperHeight text checked in keepsTheTextOfUntouchedAttributes shows.
        QCOMPARE(page.paperWidth, 241.0);
        QCOMPARE(page.paperHeight, 93.1);
        QCOMPARE(page.leftMargin, 5.5);
        QCOMPARE(page.topMargin, 4.2);
        QCOMPARE(page.paperSize, 256);
        QVERIFY(!page.landscape);

        // FindReportObject searches the whole report by object name and gives a null pointer when
        // none matches, so title is checked before use.
        const TReportObject *title = FindReportObject(report, "mmTitle");
        QVERIFY(title);
        QCOMPARE(title->kind, TObjectKind::Memo);
        QCOMPARE(title->text, QString("[s.\"DeliveryTitle\"]送货单"));
        QCOMPARE(title->font.name, QString("宋体"));
        // The font height stays the negative number the file holds.
        QCOMPARE(title->font.height, -21.0);
        QCOMPARE(title->font.style, int(FontBold));
        QCOMPARE(title->font.color, QColor(Qt::black));
        // parentFont is false here because the memo carries its own font attributes.
        QVERIFY(!title->parentFont);
        QCOMPARE(title->hAlign, THAlign::Center);
        QCOMPARE(title->vAlign, TVAlign::Center);
        QCOMPARE(title->top, 3.5);
        QVERIFY(title->wordWrap);
        QCOMPARE(title->gapX, 2.0);

        const TReportObject *product = FindReportObject(report, "mmProduct");
        QCOMPARE(AttributeValue(product->attributes, "Hint"), QString("名称及规格"));
        // All four sides are framed, so the sides mask is the OR of all four flags.
        QCOMPARE(product->frame.sides, FrameLeft | FrameRight | FrameTop | FrameBottom);
        QCOMPARE(product->frame.width, 0.5);
        QCOMPARE(product->frame.color, QColor(128, 128, 128));
        QCOMPARE(product->left, 37.8);
        QCOMPARE(product->gapX, 3.0);
        // A transparent fill shows as alpha 0 in the object's colour.
        QCOMPARE(product->color.alpha(), 0);
        const TReportObject *num = FindReportObject(report, "mmNum");
        // mmNum has a numeric display format and keeps its Formats child element with both of that
        // element's child's attributes, so content the model does not interpret is kept.
        QCOMPARE(num->displayKind, TDisplayKind::Numeric);
        QCOMPARE(num->displayFormat, QString("%2.2f"));
        QVERIFY(!num->wordWrap);
        QCOMPARE(num->children.size(), 1);
        QCOMPARE(num->children[0].tag, QString("Formats"));
        QCOMPARE(num->children[0].children[0].attributes.size(), 2);

        const TReportObject *maker = FindReportObject(report, "mmMaker");
        // Line breaks in memo text come back as CR LF, and bracketed data-field references stay as
        // literal text.
        QCOMPARE(maker->text, QString("制单：[d.\"mCreateRealName\"]\r\n客户签收"));
        QCOMPARE(maker->font.name, QString("黑体"));
        QVERIFY(!maker->parentFont); // own font attributes and no ParentFont: its own font

        const TReportObject *logo = FindReportObject(report, "PicLogo");
        QCOMPARE(logo->kind, TObjectKind::Picture);
        // Pictures are decoded while reading: PicLogo must be 4 × 3 with the expected pixel
        // colours, and its centre, stretch and aspect flags set.
        QCOMPARE(logo->picture.size(), QSize(4, 3));
        QCOMPARE(logo->picture.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(logo->picture.pixelColor(1, 1), QColor(Qt::red));
        QVERIFY(logo->center && logo->stretched && logo->keepAspectRatio);
        const TReportObject *qr = FindReportObject(report, "picQRCode");
        QCOMPARE(qr->picture.size(), QSize(2, 2));
        QCOMPARE(qr->picture.pixelColor(1, 0), QColor(Qt::green));
        QCOMPARE(qr->picture.pixelColor(0, 1), QColor(Qt::blue));
        QVERIFY(!qr->stretched);

        // MasterData1 names its dataset, fixed row count and child band; 22.67718 is compared
        // exactly, so the height must parse without rounding.
        const TReportBand *data = band(report, "MasterData1");
        QCOMPARE(data->kind, TBandKind::MasterData);
        QCOMPARE(data->dataSetName, QString("d"));
        QCOMPARE(data->fixedRowCount, 6);
        QCOMPARE(data->child, QString("Child1"));
        QCOMPARE(data->height, 22.67718);
        QCOMPARE(band(report, "Child1")->kind, TBandKind::Child);
        QCOMPARE(FindReportObject(report, "Line1")->kind, TObjectKind::Line);
        // A group header with its condition, read in the Windows code page.
        const TReportBand *group = band(report, "GroupHeader1");
        QVERIFY(group);
        QCOMPARE(group->kind, TBandKind::GroupHeader);
        // The condition is given both as a field and as its raw attribute, and both are decoded
        // from GBK.
        QCOMPARE(group->condition, QString("客户"));
        QCOMPARE(AttributeValue(group->attributes, "Condition"), QString("客户"));
    }

    void readsNewForm()
    {
        // new_form.fr3 yields three top-level entries, the Datasets element kept first with its
        // tag.
        const TReport report = LoadReportFixture("new_form.fr3");
        QCOMPARE(report.pages.size(), 3); // Datasets, data page, report page
        QCOMPARE(report.pages[0].tag, QString("Datasets"));
        QCOMPARE(AttributeValue(report.attributes, "ReportOptions.Name"), QString("A4 送货单"));
        const TReportPage &page = report.pages[2];
        // A landscape A4 page, 297 × 210, with a page font that objects with parentFont take.
        QVERIFY(page.landscape);
        QCOMPARE(page.paperWidth, 297.0);
        QCOMPARE(page.paperHeight, 210.0);
        QCOMPARE(page.font.name, QString("宋体"));
        QCOMPARE(page.font.height, -16.0);

        const TReportObject *head = FindReportObject(report, "mmHead");
        // Entities in the file decode to literal angle brackets and an ampersand in the memo text.
        QCOMPARE(head->text, QString("客户：[d.\"mCustomerName\"] <VIP> & 朋友"));
        QVERIFY(head->parentFont);
        const TReportObject *money = FindReportObject(report, "mmMoney");
        QCOMPARE(money->font.name, QString("黑体"));
        // Font style is a bit mask, here italic and underline together.
        QCOMPARE(money->font.style, FontItalic | FontUnderline);
        QCOMPARE(money->font.color, QColor(0, 0, 255));
        QCOMPARE(money->color, QColor(0xF0, 0xF0, 0xF0));
        QCOMPARE(money->frame.sides, FrameLeft | FrameBottom);
        QCOMPARE(money->frame.style, TFrameStyle::Dash);
        QCOMPARE(money->frame.color, QColor(Qt::black));
        QCOMPARE(money->hAlign, THAlign::Right);
        QCOMPARE(money->vAlign, TVAlign::Bottom);
        QVERIFY(!money->wordWrap);
        QCOMPARE(money->gapX, 0.0);
        QCOMPARE(money->displayFormat, QString("#,##0.00"));
        const TReportObject *lian = FindReportObject(report, "mmLian");
        // Rotation is read as a whole number of degrees.
        QCOMPARE(lian->rotation, 90);
        const TReportObject *shape = FindReportObject(report, "Shape1");
        QCOMPARE(shape->shape, TShapeKind::RoundRectangle);
        QCOMPARE(shape->color, QColor(255, 255, 0));
        QCOMPARE(shape->frame.width, 2.0);
        const TReportObject *line = FindReportObject(report, "Line2");
        // The diagonal flag and the frame width as the line width are read from the line object.
        QVERIFY(line->diagonal);
        QCOMPARE(line->frame.width, 1.5);
        QCOMPARE(band(report, "PageFooter1")->kind, TBandKind::PageFooter);
    }

    void rejectsWhatIsNoTemplate_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Empty input, a well-formed document whose root is not a template, and text without tags
        // must all fail with a message.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><html><body/></html>");
        QTest::newRow("plain text") << QByteArray("no tags at all");
    }
    void rejectsWhatIsNoTemplate()
    {
        QFETCH(QByteArray, bytes);
        TReport report;
        // A marker attribute is placed in the report first, so the test can show that a failed
        // read leaves the target as it was rather than half filled.
        report.attributes.append(TReportAttribute{"Kept", "yes"});
        QString error;
        QVERIFY(!ReadFr3(bytes, report, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(AttributeValue(report.attributes, "Kept"), QString("yes")); // untouched on failure
        // A file that cannot be opened also fails, and its message names the file.
        QVERIFY(!LoadFr3("/nonexistent/x.fr3", report, &error));
        QVERIFY(error.contains("x.fr3"));
    }

    // A template is read only when it is well-formed to its end: a file cut
    // short, or broken on the way, is refused with the reason and the line
    // where it breaks, never read as the part before the break.
    void refusesWhatIsNotWellFormed_data()
    {
        // The numbers on the right are the line numbers of this text, which the expected error
        // lines below refer to.
        const QByteArray whole = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n" // 1
                                 "<TfrxReport Version=\"6.0.7\">\n"                               // 2
                                 "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"100\">\n"         // 3
                                 "    <TfrxPageHeader Name=\"H\" Height=\"30\">\n"                // 4
                                 "      <TfrxMemoView Name=\"mmHead\" Text=\"客户\"/>\n"          // 5
                                 "    </TfrxPageHeader>\n"                                        // 6
                                 "    <TfrxMasterData Name=\"M\" Height=\"22\">\n"                // 7
                                 "      <TfrxMemoView Name=\"mmLine\" Text=\"a &amp; b\"/>\n"     // 8
                                 "    </TfrxMasterData>\n"                                        // 9
                                 "  </TfrxReportPage>\n"                                          // 10
                                 "</TfrxReport>\n";                                               // 11
        TReport report;
        QString error;
        // The intact text must read, so every failure below comes from the change made in its own
        // row.
        QVERIFY2(ReadFr3(whole, report, &error), qPrintable(error));
        QCOMPARE(FindReportObject(report, "mmLine")->text, QString("a & b"));
        // Keeps everything up to and including the first occurrence of text, cutting the file
        // right after it.
        const auto cutAfter = [&](const char *text) {
            return whole.left(whole.indexOf(text) + qsizetype(strlen(text)));
        };

        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("line");
        // Each row gives the bytes, a part of the expected message and the line the message must
        // end with.
        QTest::newRow("cut inside a value")
            << cutAfter("Text=\"a &a") << "<TfrxMemoView> 的标记中间结束" << 8;
        QTest::newRow("cut inside a tag name") << cutAfter("<TfrxMemoV") << "<TfrxMemoV> 的标记中间结束" << 5;
        QTest::newRow("cut between elements")
            << cutAfter("b\"/>\n") << "<TfrxMasterData>（第 7 行开始）中间结束" << 8;
        QTest::newRow("cut inside an end tag") << cutAfter("</TfrxMaster") << "结束标记中间结束" << 9;
        QTest::newRow("no end of the root")
            << cutAfter("</TfrxReportPage>\n") << "<TfrxReport>（第 2 行开始）" << 10;
        QTest::newRow("end tag of another element")
            << QByteArray(whole).replace("</TfrxMasterData>", "</TfrxFooter>")
            << "</TfrxFooter> 与第 7 行的开始标记 <TfrxMasterData> 不匹配" << 9;
        QTest::newRow("end tag without a start") << whole + "</TfrxReport>"
                                                 << "没有对应的开始标记" << 12;
        QTest::newRow("value without quotes")
            << QByteArray(whole).replace("Name=\"Page1\"", "Name=Page1") << "属性 Name 的值没有加引号" << 3;
        QTest::newRow("attribute without value")
            << QByteArray(whole).replace("Height=\"30\"", "Height") << "属性 Height 没有值" << 4;
        QTest::newRow("second root") << whole + "<TfrxReport/>\n"
                                     << "之后还有元素" << 12;
        QTest::newRow("text after the root") << whole + "\n\nx"
                                             << "根元素之外有文字" << 14;
        QTest::newRow("comment without end") << cutAfter("<TfrxReport Version=\"6.0.7\">\n") + "<!-- x"
                                             << "注释没有结束" << 3;
        // A < inside a start tag leaves that tag unfinished.
        QTest::newRow("tag inside a tag")
            << QByteArray(whole).replace("<TfrxMemoView Name=\"mmHead\"", "<TfrxMemoView <Name=\"mmHead\"")
            << "<TfrxMemoView> 的标记没有写完" << 5;
    }
    void refusesWhatIsNotWellFormed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QFETCH(int, line);
        TReport report;
        QString error;
        // Each case fails, the message contains the reason and ends with the line in the reader's
        // form, and the fresh report gains no pages.
        QVERIFY(!ReadFr3(bytes, report, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY2(error.endsWith(QString("，第 %1 行").arg(line)), qPrintable(error));
        QVERIFY(report.pages.isEmpty());

        // From a file the same.
        QTemporaryDir dir;
        // The same bytes through a file must give exactly the same message, so loading adds
        // nothing to the wording of a parse error.
        QFile file(dir.filePath("cut.fr3"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QString fromFile;
        QVERIFY(!LoadFr3(file.fileName(), report, &fromFile));
        QCOMPARE(fromFile, error);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("old form") << "old_form.fr3";
        QTest::newRow("new form") << "new_form.fr3";
    }
    void roundTrip()
    {
        QFETCH(QString, file);
        // Read, write, read again: the second report must equal the first, and writing it again
        // must give the same bytes, so writing is stable.
        const TReport first = LoadReportFixture(file);
        QVERIFY(!first.pages.isEmpty());
        const QByteArray written = WriteFr3(first);
        // The output starts with this exact declaration, standalone="no" included.
        QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"));
        TReport second;
        QVERIFY(ReadFr3(written, second));
        QVERIFY(second == first); // every attribute and unknown element included
        QCOMPARE(WriteFr3(second), written);

        QTemporaryDir dir;
        const QString path = dir.filePath("saved.fr3");
        // SaveFr3 and LoadFr3 through a real file must give the same report as the in-memory path.
        QVERIFY(SaveFr3(path, first));
        TReport third;
        QVERIFY(LoadFr3(path, third));
        QVERIFY(third == first);
    }

    void keepsTheTextOfUntouchedAttributes()
    {
        // Nothing is changed before writing, so each attribute must come out in the file's own
        // text.
        const QByteArray written = WriteFr3(LoadReportFixture("old_form.fr3"));
        // Decimal commas, set and colour texts stay as the file wrote them.
        QVERIFY(written.contains("PaperHeight=\"93,1\""));
        QVERIFY(written.contains("Left=\"37,8\""));
        QVERIFY(written.contains("Font.Color=\"-16777208\""));
        QVERIFY(written.contains("Font.Name=\"宋体\""));
        // Quotes, angle brackets and line breaks as numeric entities.
        QVERIFY(written.contains("Text=\"[s.&#34;DeliveryTitle&#34;]送货单\""));
        QVERIFY(written.contains("&#13;&#10;客户签收"));
        // Defaults the file left out are not added.
        QVERIFY(!written.contains("WordWrap=\"True\""));
    }

    void storesChangedProperties()
    {
        // Each change below is a different kind of value: number, text, enum, set, colour, bool,
        // page orientation, row count and a new picture object.
        TReport report = LoadReportFixture("new_form.fr3");
        TReportObject *money = FindReportObject(report, "mmMoney");
        money->left = 42.25;
        money->text = "a\"b<c>&d\r\ne\tf";
        money->hAlign = THAlign::Center;
        money->frame.sides = FrameTop;
        money->font.color = QColor(Qt::transparent);
        TReportObject *head = FindReportObject(report, "mmHead");
        head->wordWrap = false; // default in the file: now written
        head->color = QColor(255, 0, 0);
        TReportObject *line = FindReportObject(report, "Line2");
        line->diagonal = false;
        // Turning the landscape page to portrait swaps 297 × 210 to 210 × 297, checked after
        // reading back.
        SetPageOrientation(report.pages[2], false);
        // bands[1] of the report page gets the new row count, and the new picture is appended to
        // its objects.
        TReportBand &data = report.pages[2].bands[1];
        data.fixedRowCount = 10;
        // A picture object built in code with only kind, name and image, so the writer must create
        // the element and encode the image itself.
        TReportObject picture;
        picture.kind = TObjectKind::Picture;
        picture.name = "PicNew";
        picture.picture = sample();
        data.objects.append(picture);

        const QByteArray written = WriteFr3(report);
        // Each special character becomes a numeric entity: quote 34, < 60, > 62, & 38, CR 13, LF
        // 10, tab 9.
        QVERIFY(written.contains("Text=\"a&#34;b&#60;c&#62;&#38;d&#13;&#10;e&#9;f\""));
        // The top side alone is written as the set value 4.
        QVERIFY(written.contains("Frame.Typ=\"4\""));
        QVERIFY(written.contains("FixedRowCount=\"10\""));
        QVERIFY(written.contains("Orientation=\"poPortrait\""));
        QVERIFY(written.contains("<TfrxPictureView Name=\"PicNew\""));
        QVERIFY(written.contains("Cursor=\"crHandPoint\"")); // unknown attribute still there

        TReport back;
        QVERIFY(ReadFr3(written, back));
        // Reading back restores every changed value, the transparent font colour as alpha 0 and
        // the text with its control characters.
        const TReportObject *m = FindReportObject(back, "mmMoney");
        QCOMPARE(m->left, 42.25);
        QCOMPARE(m->text, QString("a\"b<c>&d\r\ne\tf"));
        QCOMPARE(m->hAlign, THAlign::Center);
        QCOMPARE(m->frame.sides, int(FrameTop));
        QCOMPARE(m->font.color.alpha(), 0);
        QVERIFY(!FindReportObject(back, "mmHead")->wordWrap);
        QCOMPARE(FindReportObject(back, "mmHead")->color, QColor(255, 0, 0));
        QVERIFY(!FindReportObject(back, "Line2")->diagonal);
        QVERIFY(!back.pages[2].landscape);
        QCOMPARE(back.pages[2].paperWidth, 210.0);
        QCOMPARE(back.pages[2].paperHeight, 297.0);
        QCOMPARE(back.pages[2].bands[1].fixedRowCount, 10);
        const TReportObject *p = FindReportObject(back, "PicNew");
        QVERIFY(p);
        QCOMPARE(p->kind, TObjectKind::Picture);
        QCOMPARE(p->picture.convertToFormat(QImage::Format_RGB32), sample());
        QCOMPARE(WriteFr3(back), written);
    }

    // A template around one report page whose content is given.
    static QByteArray onePage(const QByteArray &content)
    {
        // Wraps content in the declaration, the TfrxReport root and one TfrxReportPage named
        // Page1, with no other attributes.
        return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><TfrxReport>"
               "<TfrxReportPage Name=\"Page1\">" +
               content + "</TfrxReportPage></TfrxReport>";
    }
    // An element nested `depth` deep inside a memo, itself at depth 4.
    static QByteArray nested(int depth)
    {
        // TfrxReport, the page, the master band and the memo make four levels, so depth - 4 empty
        // nested <x> elements give a total depth of depth; nested(20000) holds 19996 of them.
        return onePage("<TfrxMasterData Name=\"M\" Height=\"10\"><TfrxMemoView Name=\"A\">" +
                       QByteArray("<x>").repeated(depth - 4) + QByteArray("</x>").repeated(depth - 4) +
                       "</TfrxMemoView></TfrxMasterData>");
    }

    // What would take gigabytes to read, write or print is refused, naming the limit.
    void refusesBeyondItsLimits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("named");
        // A RowCount of 999999999 must be refused with a message naming both the value and the
        // limit 5000.
        QTest::newRow("row count") << onePage("<TfrxMasterData Name=\"M\" RowCount=\"999999999\"/>")
                                   << "RowCount 为 999999999，超过上限 5000";
        QTest::newRow("fixed row count")
            << onePage("<TfrxMasterData Name=\"M\" FixedRowCount=\"5001\"/>") << "FixedRowCount";
        // An absurd font height is refused with a message naming the object A.
        QTest::newRow("font height") << onePage("<TfrxMasterData Name=\"M\"><TfrxMemoView Name=\"A\" "
                                                "Font.Height=\"-1e9\"/></TfrxMasterData>")
                                     << "对象 A 的 Font.Height";
        // A band height of 1e12 is refused with a message naming the band H.
        QTest::newRow("band height") << onePage("<TfrxPageHeader Name=\"H\" Height=\"1e12\"/>")
                                     << "数据带 H 的 Height";
        // A paper width of 0 is refused as well as an oversized one.
        QTest::newRow("paper") << onePage("<TfrxReportTitle Name=\"T\"/>")
                                      .replace("Name=\"Page1\"", "Name=\"Page1\" PaperWidth=\"0\"")
                               << "PaperWidth";
        QTest::newRow("20 000 nested elements") << nested(20000) << "256";
        // 200001 sibling elements exceed the element count the message names, 200000.
        QTest::newRow("elements") << onePage(QByteArray("<TfrxReportTitle/>").repeated(200001)) << "200000";
        // One byte over kMaxTemplateBytes is refused on size alone: the message names 16777216
        // although the bytes are only spaces.
        QTest::newRow("size") << QByteArray(kMaxTemplateBytes + 1, ' ') << "16777216";
    }
    void refusesBeyondItsLimits()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, named);
        TReport report;
        QString error;
        // Each refusal leaves the report without pages.
        QVERIFY(!ReadFr3(bytes, report, &error));
        QVERIFY2(error.contains(named), qPrintable(error));
        QVERIFY(report.pages.isEmpty());
    }

    // At the limits a template is read, and written back as it was read.
    void readsAndWritesAtItsLimits()
    {
        TReport report;
        QString error;
        // 5000 is at the limit for both RowCount and FixedRowCount and still reads; rowCount must
        // equal kMaxBandRows.
        QVERIFY2(ReadFr3(onePage("<TfrxMasterData Name=\"M\" RowCount=\"5000\" FixedRowCount=\"5000\"/>"),
                         report, &error),
                 qPrintable(error));
        QCOMPARE(report.pages[0].bands[0].rowCount, kMaxBandRows);

        // Nesting exactly kMaxTemplateDepth deep must read.
        QVERIFY2(ReadFr3(nested(kMaxTemplateDepth), report, &error), qPrintable(error));
        // If indentation grew one step per level, the output at this depth would be about depth²/2
        // bytes; the check below requires less, so indentation has a cap.
        const QByteArray written = WriteFr3(report);
        // Indentation stops growing: the output does not grow with the square of the depth.
        QVERIFY2(written.size() < kMaxTemplateDepth * kMaxTemplateDepth / 2,
                 QByteArray::number(written.size()));
        // The deep template must survive a round trip with equal reports and identical bytes.
        TReport back;
        QVERIFY(ReadFr3(written, back));
        QVERIFY(back == report);
        QCOMPARE(WriteFr3(back), written);
    }

    // Names that are not UTF-8, and texts with blanks at their ends (which the
    // reader trims unless they are entities), are written as they read: a second
    // reading is the same as the first.
    void namesAndTextsRoundTrip()
    {
        TReport report;
        // An attribute name holds two 0xFF bytes and an element name one 0xE9 byte, neither valid
        // UTF-8; they must survive writing and a second read.
        QVERIFY(ReadFr3(onePage("<TfrxReportTitle Name=\"T\" Str\xFF\xFF"
                                "etched=\"1\"><TfrxMemoView Name=\"A\"><Extra>&#32; x &#32;</Extra>"
                                "</TfrxMemoView></TfrxReportTitle><T\xE9st/>"),
                        report));
        // Entities are not trimmed and the literal blanks between them and x are kept: &#32;,
        // space, x, space, &#32; gives two spaces, x, two spaces.
        QCOMPARE(FindReportObject(report, "A")->children.value(0).text, QString("  x  "));
        const QByteArray written = WriteFr3(report);
        TReport back;
        QVERIFY(ReadFr3(written, back));
        QVERIFY(back == report);
        QCOMPARE(WriteFr3(back), written);
    }

    // "&" starts an entity only when a ";" follows within a few characters.
    void entities_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("read");
        QTest::newRow("named") << QByteArray("a &amp; b &lt;&gt;&quot;&apos;") << "a & b <>\"'";
        QTest::newRow("numeric") << QByteArray("&#36865;&#x8D27;") << "送货";
        // An ampersand with no semicolon close after it, or only one far away, stays literal.
        QTest::newRow("lone") << QByteArray("a & b; c") << "a & b; c";
        // 100000 ampersands then one semicolon: only the last ampersand has a semicolon right
        // after it, and &; names no entity, so the whole run is read literally.
        QTest::newRow("many lone, one far semicolon")
            << QByteArray("&").repeated(100000) + ";" << QString("&").repeated(99999) + "&;";
        // 0x110000 is above the highest Unicode code point 0x10FFFF, so the reference stays as
        // written.
        QTest::newRow("beyond unicode") << QByteArray("&#x110000;") << "&#x110000;";
    }
    void entities()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, read);
        TReport report;
        // The entity text is placed in the Text attribute of a memo inside a title band.
        QVERIFY(ReadFr3(
            onePage("<TfrxReportTitle><TfrxMemoView Name=\"A\" Text=\"" + text + "\"/></TfrxReportTitle>"),
            report));
        QCOMPARE(FindReportObject(report, "A")->text, read);
    }

    // Without an XML declaration, a file that is not UTF-8 is the older form: memo
    // texts in UTF-8, every other attribute in GBK.
    void olderFormWithoutDeclaration()
    {
        // Font.Name="宋体" in GBK, Text="送货单" in UTF-8.
        const QByteArray bytes = "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\">"
                                 "<TfrxMemoView Name=\"A\" Font.Name=\"\xCB\xCE\xCC\xE5\" Text=\"" +
                                 QString("送货单").toUtf8() +
                                 "\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>";
        // The file has no declaration and holds GBK bytes, so it is not valid UTF-8: the font name
        // decodes from GBK while the memo text decodes as UTF-8.
        TReport report;
        QVERIFY(ReadFr3(bytes, report));
        const TReportObject *memo = FindReportObject(report, "A");
        QVERIFY(memo);
        QCOMPARE(memo->font.name, QString("宋体"));
        QCOMPARE(memo->text, QString("送货单"));
    }

    // An older file (declaration without standalone=) that is UTF-8 throughout
    // is read as UTF-8 everywhere, and saved as it was read; GBK bytes still
    // read as GBK.
    void olderFormInUtf8_data()
    {
        QTest::addColumn<QByteArray>("fontName");
        QTest::newRow("UTF-8") << QString("宋体").toUtf8();
        QTest::newRow("GBK") << QByteArray("\xCB\xCE\xCC\xE5");
    }
    void olderFormInUtf8()
    {
        QFETCH(QByteArray, fontName);
        const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                 "<TfrxReport><TfrxReportPage Name=\"Page1\" Font.Name=\"" +
                                 fontName +
                                 "\"><TfrxReportTitle Name=\"T\"><TfrxMemoView Name=\"A\" Hint=\"" +
                                 QString("名称").toUtf8() + "\" Text=\"" + QString("送货单").toUtf8() +
                                 "\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>";
        TReport report;
        QVERIFY(ReadFr3(bytes, report));
        // Both rows must read the page font as 宋体, from UTF-8 in the first and from GBK in the
        // second.
        QCOMPARE(report.pages[0].font.name, QString("宋体"));
        const TReportObject *memo = FindReportObject(report, "A");
        QCOMPARE(memo->text, QString("送货单"));
        // Hint is checked only for the UTF-8 row: with a GBK font name the file is no longer UTF-8
        // throughout, so attributes other than the memo text, Hint among them, decode as GBK.
        if (fontName != "\xCB\xCE\xCC\xE5")
            QCOMPARE(AttributeValue(memo->attributes, "Hint"), QString("名称"));
        // Either way the font name is written out in UTF-8.
        QVERIFY(WriteFr3(report).contains(QString("Font.Name=\"宋体\"").toUtf8()));
    }

    // Memo.Text and its kin, older attributes of a memo's text: read like Text,
    // a change written back to them.
    void memoTextAttribute_data()
    {
        QTest::addColumn<QByteArray>("attribute");
        QTest::newRow("Memo.Text") << QByteArray("Memo.Text");
        QTest::newRow("Memo.UTF8W") << QByteArray("Memo.UTF8W");
    }
    void memoTextAttribute()
    {
        QFETCH(QByteArray, attribute);
        // The memo text comes only from the older attribute named in the row, in UTF-8; no Text
        // attribute is present.
        const QByteArray bytes = "<TfrxReport><TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"T\">"
                                 "<TfrxMemoView Name=\"A\" " +
                                 attribute + "=\"" + QString("旧[1]").toUtf8() +
                                 "\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>";
        TReport report;
        QVERIFY(ReadFr3(bytes, report));
        TReportObject *memo = FindReportObject(report, "A");
        QCOMPARE(memo->text, QString("旧[1]"));
        memo->text = "新";
        const QByteArray written = WriteFr3(report);
        // The changed text must go back under the same attribute name, with no separate Text
        // attribute added.
        QVERIFY2(written.contains(attribute + QString("=\"新\"").toUtf8()) && !written.contains(" Text="),
                 written);
    }

    // What the engine now reads keeps its place in the file: objects on the
    // page, group and detail bands, fills, our ShrinkToFit.
    void newPropertiesRoundTrip()
    {
        // Newer engine properties: a group header with an entity-quoted condition, a master band
        // with fill colour and columns, a memo with ShrinkToFit, a data-bound picture, a detail
        // band and a memo placed straight on the page.
        const QByteArray bytes = R"x(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport>
  <TfrxReportPage Name="P">
    <TfrxGroupHeader Name="G" Top="0" Height="20" Condition="d.&#34;cat&#34;"/>
    <TfrxMasterData Name="M" Top="30" Height="20" DataSetName="d" KeepFooter="True" Stretched="True" Columns="2" Fill.BackColor="255">
      <TfrxMemoView Name="A" Width="50" Height="20" ShrinkToFit="True" Clipped="False" StretchMode="smMaxHeight" Text="x"/>
      <TfrxPictureView Name="Pic" Width="50" Height="20" DataSet="frxDs" DataSetName="d" DataField="photo"/>
    </TfrxMasterData>
    <TfrxDetailData Name="D" Top="60" Height="20" DataSetName="items"/>
    <TfrxMemoView Name="OnPage" Left="5" Top="6" Width="50" Height="20" FillType="ftGradient" Fill.StartColor="65280" Text="p"/>
  </TfrxReportPage>
</TfrxReport>
)x";
        TReport report;
        QVERIFY(ReadFr3(bytes, report));
        const TReportPage &page = report.pages[0];
        // The memo outside any band goes to page.objects, so the page has three bands and one
        // object.
        QCOMPARE(page.bands.size(), 3);
        QCOMPARE(page.objects.size(), 1);
        QCOMPARE(page.bands[0].kind, TBandKind::GroupHeader);
        QCOMPARE(page.bands[0].condition, QString("d.\"cat\""));
        const TReportBand &master = page.bands[1];
        QVERIFY(master.keepFooter && master.stretched);
        QCOMPARE(master.columns, 2);
        // Fill.BackColor 255 is red in BGR order.
        QCOMPARE(master.color, QColor(255, 0, 0));
        QCOMPARE(page.bands[2].kind, TBandKind::DetailData);
        const TReportObject *a = FindReportObject(report, "A");
        QVERIFY(a->shrinkToFit && !a->clipped);
        QCOMPARE(a->stretchMode, TStretchMode::MaxHeight);
        const TReportObject *picture = FindReportObject(report, "Pic");
        QCOMPARE(picture->dataSetName, QString("d"));
        QCOMPARE(picture->dataField, QString("photo"));
        // Fill.StartColor 65280 (0x00FF00) is green and becomes the object's colour.
        QCOMPARE(FindReportObject(report, "OnPage")->color, QColor(0, 255, 0));

        const QByteArray written = WriteFr3(report);
        TReport again;
        // A round trip of the new properties must give an equal report.
        QVERIFY(ReadFr3(written, again));
        QVERIFY(again == report);
        // A changed colour goes back where the file keeps it.
        report.pages[0].objects[0].color = QColor(0, 0, 255);
        // Blue is 0xFF0000 in BGR, that is 16711680, and goes back into Fill.StartColor, where the
        // colour was read from.
        QVERIFY(WriteFr3(report).contains("Fill.StartColor=\"16711680\""));
    }

    // An inherited report is laid over its parent beside it; without the
    // parent the message names the file.
    void inheritedReport()
    {
        QTemporaryDir dir;
        // Writes one file into the temporary folder; the QFile closes when the lambda returns, so
        // the bytes are on disk before loading.
        const auto write = [&dir](const QString &name, const QByteArray &bytes) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // The parent: the page size, Title's width and the Kept memo exist only here.
        write("base.fr3", R"x(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport ReportOptions.Name="base">
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="50">
    <TfrxReportTitle Name="T" Height="20">
      <TfrxMemoView Name="Title" Width="100" Height="20" Text="Base title"/>
      <TfrxMemoView Name="Kept" Left="100" Width="100" Height="20" Text="kept"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)x");
        // The child names its parent by a Windows path in another folder, yet the load below finds
        // base.fr3 beside the child file.
        write("child.fr3", R"x(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<inherited ParentReport="C:\Reports\base.fr3" ReportOptions.Name="child">
  <TfrxReportPage Name="Page1">
    <TfrxReportTitle Name="T">
      <TfrxMemoView Name="Title" Text="Child title"/>
      <TfrxMemoView Name="Added" Top="30" Width="100" Height="20" Text="added"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</inherited>
)x");
        TReport report;
        QString error;
        // The merged report has the child's name, the parent's page size and Title width, the
        // child's Title text, the parent-only Kept memo and the child-only Added memo.
        QVERIFY2(LoadFr3(dir.filePath("child.fr3"), report, &error), qPrintable(error));
        QCOMPARE(AttributeValue(report.attributes, "ReportOptions.Name"), QString("child"));
        QCOMPARE(report.pages.size(), 1);
        QCOMPARE(report.pages[0].paperHeight, 50.0);
        QCOMPARE(FindReportObject(report, "Title")->text, QString("Child title"));
        QCOMPARE(FindReportObject(report, "Title")->width, 100.0);
        QCOMPARE(FindReportObject(report, "Kept")->text, QString("kept"));
        QCOMPARE(FindReportObject(report, "Added")->top, 30.0);

        // Without the parent beside it the load fails and the message names the missing file.
        QVERIFY(QFile::remove(dir.filePath("base.fr3")));
        QVERIFY(!LoadFr3(dir.filePath("child.fr3"), report, &error));
        QVERIFY2(error.contains("base.fr3"), qPrintable(error));
        // From bytes alone there is no folder to look in.
        QVERIFY(!ReadFr3("<inherited ParentReport=\"base.fr3\"/>", report, &error));
        QVERIFY2(error.contains("base.fr3"), qPrintable(error));
    }

    // A picture of more pixels than any logo has is not decoded (its header alone
    // can ask for gigabytes); one at the limit is.
    void hugePictureIsRefused_data()
    {
        // 5000 × 5000 is 25 million pixels and decodes; 5001 × 5000 is 25,005,000 and is refused.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("at the limit") << 5000 << true;
        QTest::newRow("one column more") << 5001 << false;
    }
    void hugePictureIsRefused()
    {
        QFETCH(int, width);
        QFETCH(bool, decoded);
        // A 1-bit image keeps the test's memory small, and its uniform fill gives a short PNG.
        QImage picture(width, 5000, QImage::Format_Mono); // 25 million pixels at 5000 × 5000
        picture.fill(0);
        // The PNG bytes follow the class name directly, with no size prefix.
        const QImage read = DecodePictureData(propData("TPngImage", imageBytes(picture, "PNG")));
        QCOMPARE(!read.isNull(), decoded);
    }

    void orientationSwapsPaper()
    {
        TReportPage page;
        // The paper starts wider than high, yet portrait keeps 241 as the width: the swap follows
        // a change of the flag, not which side is longer.
        page.paperWidth = 241;
        page.paperHeight = 93.1;
        SetPageOrientation(page, false);
        QCOMPARE(page.paperWidth, 241.0);
        // Turning to landscape swaps width and height.
        SetPageOrientation(page, true);
        QVERIFY(page.landscape);
        QCOMPARE(page.paperWidth, 93.1);
        QCOMPARE(page.paperHeight, 241.0);
    }
};

// QTEST_MAIN runs every private slot; each _data slot feeds the slot of the same name once per
// row.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
