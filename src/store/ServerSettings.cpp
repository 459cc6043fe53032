/*
 * Reads the SqlServer section of the settings file into TServerSettings, unscrambling the stored
 * password with ScrambleKey, and opens or tests PostgreSQL connections with those values.
 * OpenServerConnection checks the typed fields, the port and the driver before it registers a
 * named QPSQL connection, and turns a failed open into the user's words through PlainServerReason.
 * TestServerConnection runs the same open on a connection name of its own and removes that
 * connection again.
 */
#include "store/ServerSettings.h"

#include "config/IniHelper.h"
#include "store/Scramble.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

namespace {

const QString kSection = QStringLiteral("SqlServer");

QString setting(const QString &key)
{
    return IniReadString(kSection, key, QString());
}

// Only "1", "-1" or "true" in any letter case count as on, after trimming; "yes", "on" or an empty
// value are off.
bool isOn(const QString &text)
{
    const QString t = text.trimmed();
    return t == QStringLiteral("1") || t == QStringLiteral("-1") ||
           t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

TServerSettings TServerSettings::read()
{
    TServerSettings s;
    s.enabled = isOn(setting(QStringLiteral("Enabled")));
    s.host = setting(QStringLiteral("DataSource")).trimmed();
    s.port = setting(QStringLiteral("Port")).trimmed();
    s.database = setting(QStringLiteral("Database")).trimmed();
    s.user = setting(QStringLiteral("UserID")).trimmed();
    const QString scrambled = setting(QStringLiteral("Password"));
    // An empty stored value skips DecryptString, so the password stays empty without an error
    // report; an unreadable one comes back empty from DecryptString.
    if (!scrambled.isEmpty())
        s.password = DecryptString(scrambled, ScrambleKey());
    return s;
}

bool TServerSettings::sameDatabaseAs(const TServerSettings &other) const
{
    if (enabled != other.enabled)
        return false;
    // When both are disabled the server fields are ignored, so two local-file settings match even
    // if their server fields differ.
    return !enabled || (host == other.host && port == other.port && database == other.database &&
                        user == other.user && password == other.password);
}

bool ServerModeEnabled()
{
    return isOn(setting(QStringLiteral("Enabled")));
}

QString PlainServerReason(const QString &driverMessage, const TServerSettings &s)
{
    const QString m = driverMessage;
    // With an empty port only the host is shown, e.g. "db1"; with port 5433 it reads "db1:5433".
    const QString where = s.port.isEmpty() ? s.host : s.host + QLatin1Char(':') + s.port;
    // The checks run in order and the first match wins, so the wider "could not connect" and
    // "connection to server" texts come last and a more specific cause is named first.
    if (m.contains(QStringLiteral("password authentication failed")) ||
        m.contains(QStringLiteral("no password supplied")) ||
        m.contains(QStringLiteral("authentication failed")))
        return QStringLiteral("用户名或密码错误（用户 %1）").arg(s.user);
    if (m.contains(QStringLiteral("role \"")) && m.contains(QStringLiteral("does not exist")))
        return QStringLiteral("服务器上没有用户 %1").arg(s.user);
    if (m.contains(QStringLiteral("database \"")) && m.contains(QStringLiteral("does not exist")))
        return QStringLiteral("服务器上没有数据库 %1").arg(s.database);
    if (m.contains(QStringLiteral("permission denied")))
        return QStringLiteral("用户 %1 没有使用数据库 %2 的权限").arg(s.user, s.database);
    if (m.contains(QStringLiteral("could not translate host name")))
        return QStringLiteral("找不到服务器 %1（服务器名错误）").arg(s.host);
    if (m.contains(QStringLiteral("timeout expired")))
        return QStringLiteral("连接服务器 %1 超时（服务器关机或网络不通）").arg(where);
    if (m.contains(QStringLiteral("Connection refused")) || m.contains(QStringLiteral("No such file")) ||
        m.contains(QStringLiteral("could not connect")) || m.contains(QStringLiteral("connection to server")))
        return QStringLiteral("无法连接服务器 %1（服务器未运行，或服务器名、端口错误）").arg(where);
    // Driver text matching none of these is shown as it is, only trimmed.
    return m.trimmed();
}

bool OpenServerConnection(const QString &name, const TServerSettings &s, QString *why)
{
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (s.host.isEmpty())
        return fail(QStringLiteral("没有填写服务器名"));
    if (s.database.isEmpty())
        return fail(QStringLiteral("没有填写数据库名"));
    if (s.user.isEmpty())
        return fail(QStringLiteral("没有填写用户名"));
    // Zero means no port is set on the connection, so the driver uses the server's default.
    int port = 0;
    if (!s.port.isEmpty()) {
        bool ok = false;
        port = s.port.toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            return fail(QStringLiteral("服务端口 %1 不是 1 到 65535 之间的数").arg(s.port));
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return fail(QStringLiteral("没有安装 PostgreSQL 数据库驱动（Qt 的 QPSQL）"));
    // The connection stays registered under this name even when open fails; the caller removes it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(s.host);
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(s.database);
    db.setUserName(s.user);
    db.setPassword(s.password);
    // A server that does not answer is given up after three seconds; a cable
    // pulled during the run is noticed within about half a minute.
    db.setConnectOptions(QStringLiteral("connect_timeout=3;keepalives=1;keepalives_idle=10;"
                                        "keepalives_interval=5;keepalives_count=3;application_name=tavrin"));
    if (!db.open())
        return fail(PlainServerReason(
            db.lastError().databaseText() + QLatin1Char(' ') + db.lastError().driverText(), s));
    return true;
}

QString TestServerConnection(const TServerSettings &settings)
{
    // A fresh UUID keeps the test connection from replacing a connection already in use under the
    // same name.
    const QString name = QStringLiteral("tavrin-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString why;
    bool ok = false;
    {
        ok = OpenServerConnection(name, settings, &why);
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok ? QString() : why;
}
