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
    return s;
}

bool BindAndRun(QSqlQuery &query, const QString &sql, const QVariantList &params)
{
    if (!query.prepare(Translate(sql)))
        return false;
    for (const QVariant &p : params) {
        if (p.typeId() == QMetaType::QString && p.toString().isNull())
            query.addBindValue(QStringLiteral(""));
        else
            query.addBindValue(p);
    }
    return query.exec();
}

QString ZeroPadded(const QString &expression, int width)
{
    if (IsServer())
        return QStringLiteral("lpad(CAST(%1 AS TEXT), %2, '0')").arg(expression).arg(width);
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
    if (!IsServer() || !sql.trimmed().startsWith(QStringLiteral("INSERT"), Qt::CaseInsensitive))
        return sql;
    static const QRegularExpression into(QStringLiteral("^\\s*INSERT\\s+INTO\\s+(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString key = Schema::KeyColumn(into.match(sql).captured(1));
    return key.isEmpty() ? sql : sql + QStringLiteral(" RETURNING ") + key;
}

QString BeginWrite()
{
    return IsServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
}

sqlite3 *SqliteHandle()
{
    QSqlDatabase db = Database();
    if (!db.isOpen() || db.driverName() != QStringLiteral("QSQLITE"))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

} // namespace Engine
