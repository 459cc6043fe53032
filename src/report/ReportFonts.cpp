/*
 * Maps the font names that templates use to a pair of installed families, one for Latin text and
 * one for Chinese, and builds the QFont a template font prints with. The table is keyed by
 * lower-case name, and ReportFontFamilies trims and lowercases its argument so lookups ignore case
 * and surrounding blanks. Names not in the table fall back to the sans pair. ReportQFont gets its
 * families through that lookup. ReportFontFamilyList names the five families the table can return,
 * and MissingReportFonts checks them against the installed font database.
 */
#include "report/ReportFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <cmath>

namespace {

const QString kSans = QStringLiteral("Liberation Sans");
const QString kSerif = QStringLiteral("Liberation Serif");
const QString kMono = QStringLiteral("Liberation Mono");
const QString kCjkSans = QStringLiteral("Noto Sans CJK SC");
const QString kCjkSerif = QStringLiteral("Noto Serif CJK SC");

// Template font name (lower case) → families.
const QHash<QString, TFontFamilies> &fontTable()
{
    // The table is built once, on the first call, by an immediately invoked lambda; the language
    // makes the initialisation of a function-local static thread-safe.
    static const QHash<QString, TFontFamilies> table = [] {
        QHash<QString, TFontFamilies> t;
        // Keys are lowercased on insert to match the lowercased lookup; inserting a name twice
        // keeps the families given last.
        const auto add = [&t](const QStringList &names, const TFontFamilies &families) {
            for (const QString &name : names)
                t.insert(name.toLower(), families);
        };
        // Latin faces.
        add({"Arial", "Tahoma", "Verdana", "Helvetica", "MS Sans Serif", "Microsoft Sans Serif", "Segoe UI",
             "Calibri", "Trebuchet MS", "Century Gothic", "Arial Narrow", "Arial Black",
             "Lucida Sans Unicode", "System", "Small Fonts"},
            {kSans, kCjkSans});
        add({"Times New Roman", "Times", "Georgia", "Cambria", "Book Antiqua", "Garamond",
             "Palatino Linotype", "Century", "MS Serif", "Bookman Old Style"},
            {kSerif, kCjkSerif});
        // The monospace faces pair with the CJK sans family because the table has no monospace CJK
        // family.
        add({"Courier New", "Courier", "Consolas", "Lucida Console", "Fixedsys", "Terminal",
             "OCR A Extended"},
            {kMono, kCjkSans});
        // Chinese faces with serifs (宋, 仿宋, 楷, 隶) and without (黑, 雅黑, 圆, 等线).
        add({"宋体",         "新宋体",      "SimSun",
             "NSimSun",      "SimSun-ExtB", "仿宋",
             "仿宋_GB2312",  "FangSong",    "FangSong_GB2312",
             "楷体",         "楷体_GB2312", "KaiTi",
             "KaiTi_GB2312", "华文宋体",    "STSong",
             "华文中宋",     "STZhongsong", "华文仿宋",
             "STFangsong",   "华文楷体",    "STKaiti",
             "华文隶书",     "STLiti",      "隶书",
             "LiSu",         "华文新魏",    "STXinwei",
             "方正舒体",     "FZShuTi",     "方正姚体",
             "FZYaoTi",      "细明体",      "新细明体",
             "MingLiU",      "PMingLiU",    "标楷体",
             "DFKai-SB",     "Songti SC",   "STSongti-SC-Regular"},
            {kSerif, kCjkSerif});
        add({"黑体",
             "SimHei",
             "微软雅黑",
             "Microsoft YaHei",
             "Microsoft YaHei UI",
             "微软正黑体",
             "Microsoft JhengHei",
             "等线",
             "DengXian",
             "华文黑体",
             "STHeiti",
             "华文细黑",
             "STXihei",
             "幼圆",
             "YouYuan",
             "华文琥珀",
             "STHupo",
             "华文彩云",
             "STCaiyun",
             "方正兰亭黑",
             "思源黑体",
             "Source Han Sans SC",
             "Noto Sans CJK SC",
             "PingFang SC",
             "Heiti SC",
             "文泉驿微米黑",
             "WenQuanYi Micro Hei",
             "文泉驿正黑",
             "WenQuanYi Zen Hei"},
            {kSans, kCjkSans});
        add({"思源宋体", "Source Han Serif SC", "Noto Serif CJK SC"}, {kSerif, kCjkSerif});
        return t;
    }();
    return table;
}

} // namespace

TFontFamilies ReportFontFamilies(const QString &templateFontName)
{
    // Example: "  ARIAL " becomes "arial" and gives {kSans, kCjkSans}; a name missing from the
    // table gives that same pair.
    return fontTable().value(templateFontName.trimmed().toLower(), TFontFamilies{kSans, kCjkSans});
}

QStringList ReportFontFamilyList()
{
    return {kSans, kSerif, kMono, kCjkSans, kCjkSerif};
}

QStringList MissingReportFonts()
{
    const QStringList installed = QFontDatabase::families();
    QStringList missing;
    // Names are matched without regard to case, so a family the database reports in different
    // capitalisation still counts as installed.
    for (const QString &family : ReportFontFamilyList())
        if (!installed.contains(family, Qt::CaseInsensitive))
            missing.append(family);
    return missing;
}

QFont ReportQFont(const TReportFont &f, double pixelHeight)
{
    const TFontFamilies families = ReportFontFamilies(f.name);
    QFont font;
    // Qt tries the families in order, so characters come from the Latin family first and fall back
    // to the Chinese family only for glyphs it lacks.
    font.setFamilies({families.latin, families.chinese});
    // A positive pixelHeight wins; otherwise the template height's absolute value is used, so
    // negative heights work, and 0 means 13 pixels. Example: height -16 gives 16 px, and 16 × 72 /
    // 96 = 12 pt at 96 dpi.
    const double pixels = pixelHeight > 0 ? pixelHeight : f.height == 0 ? 13 : std::fabs(f.height);
    font.setPointSizeF(pixels * 72.0 / 96.0);
    font.setBold(f.style & FontBold);
    font.setItalic(f.style & FontItalic);
    font.setUnderline(f.style & FontUnderline);
    font.setStrikeOut(f.style & FontStrikeOut);
    // Without hinting and with outline glyphs, glyph metrics are not snapped to the device's pixel
    // grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}
