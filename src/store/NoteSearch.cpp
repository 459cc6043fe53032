/*
 * Answers the note list's text search from the SQLite search index. It checks that the index is
 * complete and collects the keys of products whose names contain the text. It then reads every row
 * of tb_DeliverySearch once and keeps a note whose lowered header holds the text or whose product
 * list holds one of those keys. Statements are prepared, bound and finalized through TStatement.
 * Any SQLite failure yields nothing rather than a partial list.
 */
#include "store/NoteSearch.h"

#include "store/ADOHelper.h"
#include "store/Engine.h"

#include <QSet>
#include <algorithm>
#include <sqlite3.h>

namespace {

// A prepared statement that finalizes itself.
class TStatement
{
public:
    TStatement(sqlite3 *db, const QString &sql, const QVariantList &values)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr) == SQLITE_OK)
            m_ok = Engine::BindSqlite(m_statement, values);
    }
    // sqlite3_finalize accepts a null statement, so a failed prepare is released too.
    ~TStatement() { sqlite3_finalize(m_statement); }
    TStatement(const TStatement &) = delete;
    TStatement &operator=(const TStatement &) = delete;

    bool ok() const { return m_ok; }
    sqlite3_stmt *get() const { return m_statement; }

private:
    sqlite3_stmt *m_statement = nullptr;
    bool m_ok = false;
};

bool hasSearchIndex(sqlite3 *db)
{
    // The line trigger is the last object the index build creates, inside one transaction, so its
    // presence stands for a whole index.
    TStatement present(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'tr_Search_LineAdded'"),
                       {});
    return present.ok() && sqlite3_step(present.get()) == SQLITE_ROW;
}

// The keys of the products whose name contains the text.
std::optional<QSet<qint64>> productsContaining(sqlite3 *db, const QString &text)
{
    TStatement names(db,
                     QStringLiteral("SELECT ID FROM tb_SearchProduct WHERE ") +
                         Engine::ContainsCondition(QStringLiteral("Name")),
                     {Engine::ContainsPattern(text)});
    if (!names.ok())
        return std::nullopt;
    QSet<qint64> keys;
    int rc;
    while ((rc = sqlite3_step(names.get())) == SQLITE_ROW)
        keys.insert(sqlite3_column_int64(names.get(), 0));
    // A step error part way through gives nothing, not the keys read so far.
    return rc == SQLITE_DONE ? std::optional(keys) : std::nullopt;
}

// Whether a ",12,7," list holds one of the keys.
bool holdsOneOf(const unsigned char *list, int size, const QSet<qint64> &keys)
{
    // For ",12,7," with keys {7}: the comma after 12 checks 12 and resets, and the comma after 7
    // finds 7.
    qint64 value = 0;
    bool digits = false;
    for (int i = 0; i < size; ++i) {
        const unsigned char c = list[i];
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            digits = true;
        } else {
            if (digits && keys.contains(value))
                return true;
            value = 0;
            digits = false;
        }
    }
    // A list that does not end in a comma still has its last number checked.
    return digits && keys.contains(value);
}

// A–Z in lower case, as the index holds the header.
QString lowerAscii(QString text)
{
    // Only A–Z are folded, as SQLite's built-in lower() does, so other letters must match as
    // typed.
    for (QChar &c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

} // namespace

std::optional<QList<qint64>> SearchNoteKeys(const QString &text, const QString &condition,
                                            const QVariantList &values)
{
    sqlite3 *db = Engine::SqliteHandle();
    if (!db || !hasSearchIndex(db))
        return std::nullopt;
    const auto products = productsContaining(db, text);
    if (!products)
        return std::nullopt;
    // Only the index is read unless other conditions ask for the note itself.
    QString sql = QStringLiteral("SELECT s.ID, instr(s.Head, ?) > 0, %1 FROM tb_DeliverySearch s")
                      .arg(products->isEmpty() ? QStringLiteral("NULL") : QStringLiteral("s.Products"));
    // The lowered text is parameter 1, which ?1 below reuses; the condition's values follow it.
    // When no product matched, column 3 is NULL, so the product lists are not read.
    QVariantList params = {lowerAscii(text)};
    if (!condition.isEmpty()) {
        sql += QStringLiteral(" JOIN tb_DeliveryMain m ON m.ID = s.ID WHERE 1 = 1") + condition;
        params += values;
    } else if (products->isEmpty()) {
        // With neither a condition nor a matching product, the text test moves into SQL; otherwise
        // every row comes back and the loop tests it.
        sql += QStringLiteral(" WHERE instr(s.Head, ?1) > 0");
    }
    TStatement rows(db, sql, params);
    if (!rows.ok())
        return std::nullopt;
    QList<qint64> keys;
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt *row = rows.get();
        if (sqlite3_column_int(row, 1) != 0 ||
            (!products->isEmpty() &&
             holdsOneOf(sqlite3_column_text(row, 2), sqlite3_column_bytes(row, 2), *products)))
            keys.append(sqlite3_column_int64(row, 0));
    }
    if (rc != SQLITE_DONE)
        return std::nullopt;
    // Keys are sorted largest first.
    std::sort(keys.begin(), keys.end(), std::greater<qint64>());
    return keys;
}
