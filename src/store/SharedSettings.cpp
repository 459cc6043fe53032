/*
 * Keeps named text settings as rows of tb_Setting in the open database. Writing tries an UPDATE
 * first and falls back to a guarded INSERT. LockSharedSetting reads with FOR UPDATE, so its lock
 * lasts only as long as a transaction the caller has begun.
 */
#include "store/SharedSettings.h"

#include "store/ADOHelper.h"
#include "store/Engine.h"

bool HasSharedSettings()
{
    return Engine::IsServer();
}

QString SharedSetting(const QString &name, const QString &defaultValue)
{
    const QVariant value =
        GetFirstValue(QStringLiteral("SELECT Value FROM tb_Setting WHERE Name = ?"), {name});
    return value.isValid() ? value.toString() : defaultValue;
}

bool SetSharedSetting(const QString &name, const QString &value)
{
    // If the update does not succeed, the INSERT adds the row only where no row of that name
    // exists. If that also answers false, the call still succeeds when the stored value now equals
    // value.
    if (UpdateSql(QStringLiteral("UPDATE tb_Setting SET Value = ? WHERE Name = ?"), {value, name}))
        return true;
    return InsertSql(QStringLiteral("INSERT INTO tb_Setting (Name, Value) SELECT ?, ? WHERE NOT EXISTS "
                                    "(SELECT 1 FROM tb_Setting WHERE Name = ?)"),
                     {name, value, name}) ||
           SharedSetting(name) == value;
}

std::optional<QString> LockSharedSetting(const QString &name)
{
    QSqlQuery query =
        GetQuery(QStringLiteral("SELECT Value FROM tb_Setting WHERE Name = ? FOR UPDATE"), {name});
    // A failed statement gives nullopt while a missing row gives an empty text, so the caller can
    // tell the two apart.
    if (!query.isActive())
        return std::nullopt;
    return query.next() ? query.value(0).toString() : QString();
}
