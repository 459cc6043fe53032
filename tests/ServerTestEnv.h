#pragma once

#include <QString>

// The throwaway PostgreSQL cluster of the test run (tests/pg-cluster.sh). When
// TAVRIN_TEST_SERVER names its info file, every test data folder works on a
// fresh database of its own on that cluster instead of Data.db.
namespace ServerTestEnv {

// Whether the tests run on the server.
bool active();

// The cluster: socket folder, port and the account that may do anything.
struct TCluster
{
    QString socketFolder;
    QString port;
    QString user;
};
// Reads the info file; fails the whole test program loudly when it is named but
// the cluster is not there.
TCluster cluster();

// Makes a fresh empty database on the cluster; its name.
QString createDatabase();
void dropDatabase(const QString &name);

// Points the settings file of the current data folder at the database.
void useDatabase(const QString &name, const QString &user = QString(), const QString &password = QString());

// Runs one statement on the database as the cluster's account; false when it failed.
bool run(const QString &database, const QString &sql);

// The database of the current test data folder; empty when not on the server.
QString attachedDatabase();

// For TTestEnv: when active, a fresh database for the folder just made.
void attach();
void detach();

} // namespace ServerTestEnv
