#include "import/ImportColumns.h"

#include "import/ImportTemplates.h"
#include "import/Workbook.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Titles compare without blanks, letter case or a trailing colon or asterisk
// ("客户名称：", "* 单价", "助记码 ").
QString titleKey(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
    while (!text.isEmpty() && (text.endsWith(u'：') || text.endsWith(':') || text.endsWith('*')))
        text.chop(1);
    while (text.startsWith('*'))
        text.remove(0, 1);
    return text.toCaseFolded();
}

// A cell no title row holds: a number, a telephone number, a date.
bool looksLikeData(const QString &text)
{
    static const QRegularExpression numeric(QStringLiteral("^[\\s+\\-().,/:0-9]*[0-9][\\s+\\-().,/:0-9]*$"));
    return numeric.match(text).hasMatch();
}

// The fields an import cannot do without: the name, and a product's price.
QList<int> requiredFields(TImportKind kind)
{
    return kind == TImportKind::Customers ? QList<int>{1} : QList<int>{1, 3};
}

QString titleList(TImportKind kind)
{
    return ImportTemplates::ColumnTitles(kind).join(QStringLiteral("、"));
}

} // namespace

namespace ImportColumns {

QString ColumnName(int column)
{
    QString name;
    for (int c = column; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

std::optional<TColumnMap> Map(TImportKind kind, const TWorkbook &book, QString *error)
{
    const QStringList titles = ImportTemplates::ColumnTitles(kind);
    TColumnMap map;
    map.columns = QList<int>(titles.size(), 0);
    bool dataInRowOne = false;
    for (int c = 1; c <= SheetColumns; ++c) {
        const QString text = book.cellText(1, c);
        if (c <= titles.size() && looksLikeData(text))
            dataInRowOne = true;
        const QString key = titleKey(text);
        if (key.isEmpty())
            continue;
        for (int f = 0; f < titles.size(); ++f) {
            if (titleKey(titles[f]) != key)
                continue;
            if (map.columns[f] != 0) {
                *error = QStringLiteral("标题行中「%1」出现了两次（第 %2 列和第 %3 列），不知道该读哪一列。")
                             .arg(titles[f], ColumnName(map.columns[f]), ColumnName(c));
                return std::nullopt;
            }
            map.columns[f] = c;
        }
    }
    const bool named = std::any_of(map.columns.cbegin(), map.columns.cend(), [](int c) { return c != 0; });
    if (!named) {
        if (book.rowCount() == 0 || dataInRowOne) {
            // No title row: the template's order, and row 1 is stored too.
            map.titled = false;
            map.firstDataRow = 1;
            for (int f = 0; f < titles.size(); ++f)
                map.columns[f] = f + 1;
            return map;
        }
        *error = QStringLiteral("第一行（标题行）中没有认得出的列标题，无法确定每列的内容。\n"
                                "请在第一行写上这些标题（顺序不限）：%1")
                     .arg(titleList(kind));
        return std::nullopt;
    }
    // Titles that all stand where the template has them: the template's order,
    // as the sheet shows it; a column whose title is not the template's is
    // read by its place, as always.
    bool inPlace = true;
    for (int f = 0; f < titles.size(); ++f)
        inPlace = inPlace && (map.columns[f] == 0 || map.columns[f] == f + 1);
    if (inPlace) {
        map.byPlace = QList<bool>(titles.size(), false);
        for (int f = 0; f < titles.size(); ++f) {
            map.byPlace[f] = map.columns[f] == 0;
            map.columns[f] = f + 1;
        }
        return map;
    }
    QStringList missing;
    for (const int f : requiredFields(kind))
        if (map.columns[f] == 0)
            missing << QStringLiteral("「%1」").arg(titles[f]);
    if (!missing.isEmpty()) {
        *error = QStringLiteral("标题行中没有%1列。\n请在第一行写上这些标题（顺序不限）：%2")
                     .arg(missing.join(QStringLiteral("、")), titleList(kind));
        return std::nullopt;
    }
    return map;
}

QString Describe(TImportKind kind, const TColumnMap &map)
{
    const QStringList titles = ImportTemplates::ColumnTitles(kind);
    if (!map.titled)
        return QStringLiteral("第一行没有标题，按模板的列顺序（%1）从第 1 行起导入。").arg(titleList(kind));
    QStringList parts;
    QStringList missing;
    for (int f = 0; f < titles.size(); ++f) {
        if (map.columns[f] == 0)
            missing << titles[f];
        else if (map.byPlace.value(f))
            parts << QStringLiteral("%1=%2列（按位置）").arg(titles[f], ColumnName(map.columns[f]));
        else
            parts << QStringLiteral("%1=%2列").arg(titles[f], ColumnName(map.columns[f]));
    }
    QString text = QStringLiteral("按标题行读取：") + parts.join(QStringLiteral("，"));
    if (!missing.isEmpty())
        text += QStringLiteral("；表中没有%1，留空").arg(missing.join(QStringLiteral("、")));
    return text + QStringLiteral("。");
}

} // namespace ImportColumns
