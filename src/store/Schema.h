#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The tables of the program and their versions.
namespace Schema {

constexpr int CurrentVersion = 1;

const QStringList &TableNames(); // the eleven tables

// Whether the name is one of our tables, or a column of one (case ignored).
bool IsTable(const QString &name);
bool IsColumn(const QString &table, const QString &column);

// Creates the tables, indexes and shipped rows in an empty database.
bool Create(QSqlDatabase &db, QString *error = nullptr);

// Brings an older database up to the current version.
bool Migrate(QSqlDatabase &db, QString *error = nullptr);

// Whether an open connection holds this program's tables with a version this
// program knows; reads only.
bool LooksLikeProgramDatabase(QSqlDatabase &db, QString *why = nullptr);

// The full check for a file offered as a database (restore): opens it read-only,
// runs the integrity check and LooksLikeProgramDatabase.
bool IsProgramDatabaseFile(const QString &path, QString *why = nullptr);

} // namespace Schema
