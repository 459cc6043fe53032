/*
 * Hides the difference between the SQLite file and a PostgreSQL server: Kind reads the driver of
 * the open connection, and every other helper branches on it, either rewriting SQLite-style
 * statement text or returning the fragment that engine needs. BindAndRun and BindSqlite apply one
 * binding rule, a null text becoming empty text, to Qt queries and to raw sqlite3 statements.
 * SqliteHandle takes the native handle out of Qt's driver.
 */
#include "store/Engine.h"

#include "store/ADOHelper.h"
#include "store/Schema.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

namespace Engine {

TKind Kind()
{
    const QSqlDatabase db = Database();
    // An invalid connection, when none was opened, counts as SQLite.
    return db.isValid() && db.driverName() == QStringLiteral("QPSQL") ? TKind::PostgreSQL : TKind::SQLite;
}

bool IsServer()
{
    return Kind() == TKind::PostgreSQL;
}

QString Translate(const QString &sql)
{
    if (!IsServer())
        return sql;
    QString s = sql;
    s.replace(QStringLiteral("[index]"), QStringLiteral("\"index\""));
    s.replace(QStringLiteral(" COLLATE NOCASE"), QString());
    s.replace(QStringLiteral("AS INTEGER)"), QStringLiteral("AS BIGINT)"));
    // "+Column" keeps SQLite off an index; the server plans for itself.
    static const QRegularExpression unaryPlus(QStringLiteral("(\\s)\\+([A-Za-z_])"));
    // Only a plus after a blank and before a letter or underscore is dropped: "x + y" keeps its
    // plus, while " +Qty" becomes " Qty".
    s.replace(unaryPlus, QStringLiteral("\\1\\2"));
    return s;
}

namespace {

bool isNullText(const QVariant &value)
{
    // Tells QString() apart from QString(""): only the first is null.
    return value.typeId() == QMetaType::QString && value.toString().isNull();
}

} // namespace

bool BindAndRun(QSqlQuery &query, const QString &sql, const QVariantList &params)
{
    if (!query.prepare(Translate(sql)))
        return false;
    for (const QVariant &p : params)
        query.addBindValue(isNullText(p) ? QVariant(QStringLiteral("")) : p);
    return query.exec();
}

bool BindSqlite(sqlite3_stmt *statement, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &value = params[i];
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            // SQLite's parameter indexes start at 1, hence i + 1.
            rc = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(statement, i + 1, value.toDouble());
            break;
        default:
            if (value.isNull() && !isNullText(value)) {
                rc = sqlite3_bind_null(statement, i + 1);
            } else {
                const QByteArray text = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since text is destroyed at the end
                // of this block.
                rc =
                    sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        // Stops at the first failed bind; the parameters before it stay bound.
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

QString ZeroPadded(const QString &expression, int width)
{
    if (IsServer())
        return QStringLiteral("lpad(CAST(%1 AS TEXT), %2, '0')").arg(expression).arg(width);
    // For the expression Code and width 6 this gives printf('%06d', Code), which turns 42 into
    // "000042"; on the server it gives lpad(CAST(Code AS TEXT), 6, '0').
    return QStringLiteral("printf('%0") + QString::number(width) + QStringLiteral("d', ") + expression +
           QLatin1Char(')');
}

QString LastOf(const QString &column, const QString &key)
{
    // SQLite takes a bare column from the row that gave MAX(key).
    if (IsServer())
        return QStringLiteral("(array_agg(%1 ORDER BY %2 DESC))[1]").arg(column, key);
    return column;
}

QString ReturningKey(const QString &sql)
{
    // A statement that does not start with INSERT, or any statement on SQLite, passes unchanged.
    if (!IsServer() || !sql.trimmed().startsWith(QStringLiteral("INSERT"), Qt::CaseInsensitive))
        return sql;
    static const QRegularExpression into(QStringLiteral("^\\s*INSERT\\s+INTO\\s+(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // For "INSERT INTO tb_Product ..." the result gains " RETURNING " followed by the key column
    // that Schema gives for tb_Product; when no key comes back, the statement stays as it is.
    const QString key = Schema::KeyColumn(into.match(sql).captured(1));
    return key.isEmpty() ? sql : sql + QStringLiteral(" RETURNING ") + key;
}

QString ContainsCondition(const QString &column)
{
    return column +
           (IsServer() ? QStringLiteral(" ILIKE ? ESCAPE '\\'") : QStringLiteral(" LIKE ? ESCAPE '\\'"));
}

QString ContainsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        // For the text 50%_off the pattern is %50\%\_off%, which the ESCAPE '\' of
        // ContainsCondition reads literally.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString IgnoreCaseCollation()
{
    return IsServer() ? QString() : QStringLiteral(" COLLATE NOCASE");
}

QString BeginWrite()
{
    // IMMEDIATE takes SQLite's write lock at once, so the transaction cannot fail later while
    // upgrading from a read lock; PostgreSQL has no such mode.
    return IsServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
}

sqlite3 *SqliteHandle()
{
    QSqlDatabase db = Database();
    if (!db.isOpen() || db.driverName() != QStringLiteral("QSQLITE"))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Qt's QSQLITE driver wraps the handle in a QVariant typed "sqlite3*"; a handle of any other
    // type gives null rather than a wrong cast.
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

} // namespace Engine
