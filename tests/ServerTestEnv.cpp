/*
 * Connects the tests to the PostgreSQL cluster named by the TAVRIN_TEST_SERVER info file, and
 * makes and drops throwaway databases on it. attach creates a database, keeps its name in
 * g_attached and writes the SqlServer settings for it; detach drops it. The two are called in
 * pairs around each test folder. A missing or unreachable cluster ends the whole program with
 * abort.
 */
#include "ServerTestEnv.h"

#include "config/IniHelper.h"
#include "store/Scramble.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

namespace ServerTestEnv {

namespace {

// Name of the database made by attach; empty when not on the server or after detach, which makes a
// second detach do nothing.
QString g_attached;

QString infoFile()
{
    return qEnvironmentVariable("TAVRIN_TEST_SERVER");
}

} // namespace

bool active()
{
    return !infoFile().isEmpty();
}

TCluster cluster()
{
    QFile file(infoFile());
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr,
                     "The PostgreSQL test cluster is not running: %s is missing "
                     "(tests/pg-cluster.sh start failed?)\n",
                     qPrintable(infoFile()));
        std::abort();
    }
    // The info file holds socket folder, port and user separated by whitespace; simplified joins
    // line breaks and runs of spaces, so "dir 5432 me\n" splits into three parts, and extra fields
    // are ignored.
    const QStringList parts = QString::fromUtf8(file.readAll()).simplified().split(' ');
    if (parts.size() < 3) {
        std::fprintf(stderr, "Unreadable cluster info in %s\n", qPrintable(infoFile()));
        std::abort();
    }
    return {parts[0], parts[1], parts[2]};
}

bool run(const QString &database, const QString &sql)
{
    const TCluster c = cluster();
    // Each call opens its own uniquely named connection, so it never takes over the program's
    // connection or one left by an earlier call.
    const QString name = QStringLiteral("tavrin-admin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(c.socketFolder);
        db.setPort(c.port.toInt());
        db.setUserName(c.user);
        db.setDatabaseName(database);
        if (!db.open()) {
            std::fprintf(stderr, "Cannot reach the PostgreSQL test cluster in %s: %s\n",
                         qPrintable(c.socketFolder), qPrintable(db.lastError().text()));
            std::abort();
        }
        QSqlQuery q(db);
        ok = q.exec(sql);
        if (!ok)
            std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString createDatabase()
{
    const QString name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128);
    if (!run(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name)))
        std::abort();
    return name;
}

void dropDatabase(const QString &name)
{
    // FORCE ends the sessions still open on the database; a failure is only printed, never fatal.
    run(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

void useDatabase(const QString &name, const QString &user, const QString &password)
{
    const TCluster c = cluster();
    const QString section = QStringLiteral("SqlServer");
    IniWriteString(section, QStringLiteral("Enabled"), QStringLiteral("1"));
    IniWriteString(section, QStringLiteral("DataSource"), c.socketFolder);
    IniWriteString(section, QStringLiteral("Port"), c.port);
    IniWriteString(section, QStringLiteral("Database"), name);
    // An empty user falls back to the cluster's account; the password is stored scrambled with the
    // program's key.
    IniWriteString(section, QStringLiteral("UserID"), user.isEmpty() ? c.user : user);
    IniWriteString(section, QStringLiteral("Password"), EncryptString(password, ScrambleKey()));
}

QString attachedDatabase()
{
    return g_attached;
}

void attach()
{
    if (!active())
        return;
    g_attached = createDatabase();
    useDatabase(g_attached);
}

void detach()
{
    if (g_attached.isEmpty())
        return;
    dropDatabase(g_attached);
    g_attached.clear();
}

} // namespace ServerTestEnv
