/*
 * Turns a stored delivery note and a template into a TDeliveryPrint and writes it as PDF.
 * PrepareDeliveryPrint checks, in turn, the note query, the note's existence, the template name,
 * file and load, and the settings query. Only after all of these does it fill in options and
 * orientation and build one TReportData per part label from a shared base. PrepareDeliveryPrints
 * and PrintDeliveriesToPdfFolder repeat that over several notes and stop at the first that fails,
 * and PrintToPdf hands the report and parts to RenderReportToPdf. The chosen template is a stored
 * position, Main/DeliveryTemplateIndex, into ListTemplates.
 */
#include "printing/PrintJob.h"

#include "config/AppPaths.h"
#include "config/IniHelper.h"
#include "printing/TemplateList.h"
#include "report/Fr3Reader.h"
#include "report/ReportSampleData.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace {

const QString kMain = QStringLiteral("Main");
const QString kTemplateKey = QStringLiteral("DeliveryTemplateIndex");

QImage pictureFile(const QString &path)
{
    // A blank or missing path gives a null image, as does a file QImage cannot read; callers add
    // only non-null pictures.
    if (path.trimmed().isEmpty() || !QFileInfo::exists(path))
        return QImage();
    return QImage(path);
}

// Why no template name came with the print: the folder holds no template, the
// stored position lies beyond the list, or the list was read before templates
// were added.
QString noTemplateMessage()
{
    const QString folder = QDir::toNativeSeparators(AppPaths::templateDir());
    const qsizetype count = ListTemplates().size();
    // An empty folder is reported first, whatever the stored position. For example, position 5
    // with 3 templates gives the second message, and a position inside the list gives the third.
    if (count == 0)
        return QStringLiteral("没有可用的打印模板：模板目录 ") + folder +
               QStringLiteral(" 中没有 .fr3 文件。");
    const int index = IniReadInteger(kMain, kTemplateKey, 0);
    if (index < 0 || index >= count)
        return QStringLiteral("没有选中打印模板：保存的模板位置（DeliveryTemplateIndex=%1）超出了模板列表，"
                              "模板目录 %2 中只有 %3 个模板。请在“打印模板”中重新选择模板。")
            .arg(index)
            .arg(folder)
            .arg(count);
    return QStringLiteral("没有选中打印模板：模板列表已过时，请刷新模板列表后在“打印模板”中选择模板。");
}

} // namespace

void ApplyOrientation(TReport &report, bool portrait)
{
    for (TReportPage &page : report.pages) {
        // Pages that are not report pages, or that are already in the wanted orientation, are left
        // alone, so a second call does not swap the sizes back.
        if (!page.isReportPage || page.landscape == !portrait)
            continue;
        page.landscape = !portrait;
        // For example, a 210 by 297 portrait page set to landscape becomes 297 by 210.
        std::swap(page.paperWidth, page.paperHeight);
    }
}

QString TemplateFileFor(const QString &nameOrPath)
{
    // A bare name such as Note maps into the template folder. A name ending in .fr3 counts as a
    // path only when that file exists relative to the working folder.
    if (nameOrPath.contains('/') || nameOrPath.contains('\\') ||
        (nameOrPath.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive) && QFileInfo(nameOrPath).isFile()))
        return nameOrPath;
    return TemplateFile(nameOrPath);
}

QString ChosenTemplateName()
{
    const QStringList names = ListTemplates();
    // value gives an empty string for any position outside the list, negative ones included.
    return names.value(IniReadInteger(kMain, kTemplateKey, 0));
}

bool PrepareDeliveryPrint(const QString &deliveryNO, const QString &templateName, TDeliveryPrint &print,
                          QString *message)
{
    auto fail = [message](const QString &text) {
        if (message)
            *message = text;
        return false;
    };
    // The data query joins the lines to the note, so a stored note gives at least one row.
    bool ok = false;
    // ok tells a failed query apart from a note that returns no rows.
    const QList<QVariantMap> rows = NoteDataRows(deliveryNO, &ok);
    if (!ok)
        return fail(QStringLiteral("读取送货单失败，没有打印。"));
    if (rows.isEmpty())
        return fail(QStringLiteral("送货单 ") + deliveryNO + QStringLiteral(" 已不存在，请刷新列表。"));
    if (templateName.isEmpty())
        return fail(noTemplateMessage());
    const QString file = TemplateFileFor(templateName);
    if (!QFileInfo::exists(file))
        return fail(QStringLiteral("找不到打印模板文件：") + file);
    // Built apart and given to print only at the end, so a failed preparation leaves the caller's
    // print as it was.
    TDeliveryPrint result;
    QString error;
    if (!LoadFr3(file, result.report, &error))
        return fail(QStringLiteral("无法读取模板：") + QDir::toNativeSeparators(file) + QStringLiteral("：") +
                    error);
    const QVariantMap setting = PrintSettingRow(&ok);
    if (!ok)
        return fail(QStringLiteral("读取打印设置失败，没有打印。"));

    result.deliveryNO = deliveryNO;
    result.templateName = templateName;
    result.options = ReadPrintOptions();
    // Only the loaded copy changes; the template file keeps its own orientation.
    ApplyOrientation(result.report, result.options.isPortrait);

    TReportData base;
    base.dataSets.insert(QStringLiteral("d"), rows);
    // Without a settings row, "s" is an empty list rather than one empty row.
    base.dataSets.insert(QStringLiteral("s"),
                         setting.isEmpty() ? QList<QVariantMap>() : QList<QVariantMap>{setting});
    const QImage logo = pictureFile(setting.value(QStringLiteral("Logo")).toString());
    if (!logo.isNull())
        base.pictures.insert(QStringLiteral("PicLogo"), logo);
    const QImage qrCode = pictureFile(setting.value(QStringLiteral("QRCode")).toString());
    if (!qrCode.isNull())
        base.pictures.insert(QStringLiteral("picQRCode"), qrCode);
    // Each part is a copy of base that differs only in mmLian, so two labels give two parts.
    for (const QString &label : result.options.partLabels) {
        TReportData part = base;
        part.texts.insert(QStringLiteral("mmLian"), label);
        result.parts.append(part);
    }
    print = result;
    return true;
}

bool PrepareDeliveryPrints(const QStringList &deliveryNOs, const QString &templateName, TDeliveryPrint &print,
                           QString *message)
{
    if (deliveryNOs.isEmpty()) {
        if (message)
            *message = QStringLiteral("请先在列表中选择要打印的送货单。");
        return false;
    }
    TDeliveryPrint all;
    // The first note supplies the report, options and template name; later notes add only their
    // parts. For example, three notes with two labels each give six parts, the first note's two
    // coming first. The first failure returns with that note's message.
    for (const QString &no : deliveryNOs) {
        TDeliveryPrint one;
        if (!PrepareDeliveryPrint(no, templateName, one, message))
            return false;
        if (all.parts.isEmpty())
            all = one;
        else
            all.parts += one.parts; // one page sequence per part of each note, in turn
    }
    // A single note keeps its own number.
    if (deliveryNOs.size() > 1)
        all.deliveryNO = deliveryNOs.first() + QStringLiteral(" … ") + deliveryNOs.last();
    print = all;
    return true;
}

QString PdfFileNameOf(const QString &deliveryNO)
{
    // For example, "A/01" gives A_01.pdf, an empty or blank number gives _.pdf, and ".x" gives
    // _.x.pdf.
    QString name = deliveryNO.trimmed();
    // A custom prefix may hold what no file name may.
    for (QChar &c : name)
        if (c < QLatin1Char(' ') || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    return name + QStringLiteral(".pdf");
}

bool PrintDeliveriesToPdfFolder(const QStringList &deliveryNOs, const QString &templateName,
                                const QString &folder, QStringList *written, QString *message)
{
    // Each note is prepared and rendered on its own; files written before a failure stay on disk
    // and are already in *written.
    for (const QString &no : deliveryNOs) {
        const QString path = QDir(folder).filePath(PdfFileNameOf(no));
        QString why;
        if (!PrintDeliveryToPdf(no, templateName, path, &why)) {
            if (message)
                *message = QStringLiteral("送货单 %1 没有导出：%2").arg(no, why);
            return false;
        }
        if (written)
            written->append(path);
    }
    return true;
}

// Runs the same template checks as PrepareDeliveryPrint but reads no note and no settings row.
bool PrepareSamplePrint(const QString &templateName, TDeliveryPrint &print, QString *message)
{
    auto fail = [message](const QString &text) {
        if (message)
            *message = text;
        return false;
    };
    if (templateName.isEmpty())
        return fail(noTemplateMessage());
    const QString file = TemplateFileFor(templateName);
    if (!QFileInfo::exists(file))
        return fail(QStringLiteral("找不到打印模板文件：") + file);
    TDeliveryPrint result;
    QString error;
    if (!LoadFr3(file, result.report, &error))
        return fail(QStringLiteral("无法读取模板：") + QDir::toNativeSeparators(file) + QStringLiteral("：") +
                    error);
    result.deliveryNO = QStringLiteral("示例");
    result.templateName = templateName;
    result.options = ReadPrintOptions();
    TReportData part = SampleReportData(result.report);
    part.texts.insert(QStringLiteral("mmLian"), result.options.partLabels.value(0));
    result.parts.append(part);
    print = result;
    return true;
}

bool PrintToPdf(const TDeliveryPrint &print, const QString &pdfPath, QString *message, QStringList *warnings)
{
    const TRenderResult result = RenderReportToPdf(print.report, print.parts, pdfPath);
    // Warnings are handed back even when rendering failed.
    if (warnings)
        *warnings = result.warnings;
    if (!result.ok()) {
        if (message)
            *message = result.failure;
        return false;
    }
    // On success, *message is the first error, which may be empty, so a true result can still
    // carry a message.
    if (message)
        *message = result.firstError;
    return true;
}

bool PrintDeliveryToPdf(const QString &deliveryNO, const QString &templateName, const QString &pdfPath,
                        QString *message, QStringList *warnings)
{
    TDeliveryPrint print;
    // A failed preparation keeps its message, and nothing is rendered.
    if (!PrepareDeliveryPrint(deliveryNO, templateName, print, message))
        return false;
    return PrintToPdf(print, pdfPath, message, warnings);
}
