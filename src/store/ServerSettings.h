#pragma once

#include <QString>

// The database server the program works on when "使用服务器数据库" is ticked:
// section SqlServer of Config.ini, the password kept scrambled there.
struct TServerSettings
{
    bool enabled = false;
    QString host; // DataSource: a host name, an address or a socket folder
    QString port; // empty: the server's default
    QString database;
    QString user;
    QString password; // plain; never written to a log

    // From the settings file, the password unscrambled (an unreadable one is empty).
    static TServerSettings read();

    // Whether both lead to the same database: both the local file, or the same
    // server, database and account.
    bool sameDatabaseAs(const TServerSettings &other) const;
};

// Whether the settings file asks for the server.
bool ServerModeEnabled();

// Opens a PostgreSQL connection under the given name with these settings.
// Nothing is shown; false with *why in plain words (host unreachable, wrong
// password, database missing …) when it fails.
bool OpenServerConnection(const QString &connectionName, const TServerSettings &settings, QString *why);

// The failure of a connection attempt in the user's words.
QString PlainServerReason(const QString &driverMessage, const TServerSettings &settings);

// Tries the typed server, database and account on a connection of its own that
// is closed again at once; empty when it worked, else what failed.
QString TestServerConnection(const TServerSettings &settings);
