#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The tables of the program and their versions.
namespace Schema {

constexpr int CurrentVersion = 2; // 2: the recycle bin of notes

const QStringList &TableNames(); // the thirteen tables

// The name of the table's key column; empty for tb_PrintSetting and unknown names.
QString KeyColumn(const QString &table);

// Whether the name is one of our tables, or a column of one (case ignored).
bool IsTable(const QString &name);
bool IsColumn(const QString &table, const QString &column);

// Creates the tables and indexes and sets the version in an empty database, in
// the caller's transaction.
bool CreateTables(QSqlDatabase &db, QString *error = nullptr);

// Creates the tables, indexes and shipped rows in an empty database, in one
// transaction.
bool Create(QSqlDatabase &db, QString *error = nullptr);

// Brings an older database up to the current version.
bool Migrate(QSqlDatabase &db, QString *error = nullptr);

// The search index of the note list (SQLite only): tb_DeliverySearch holds,
// by note key, the note's number, customer, contact, phone and remark in one
// text with A–Z in lower case (Head), and the keys of its lines' products in
// tb_SearchProduct (Products, ",12,7,"); triggers on the note tables keep both
// as notes are written, whoever writes them. Made and filled when missing, at
// every opening of a writable file; derived data, never copied by a restore.
bool EnsureSearchIndex(QSqlDatabase &db, QString *error = nullptr);

// Whether an open connection holds this program's tables with a version this
// program knows, in its main database or in the attached one named; reads only.
bool LooksLikeProgramDatabase(QSqlDatabase &db, QString *why = nullptr,
                              const QString &schema = QStringLiteral("main"));

// Whether the connection's main database has no table, no version and nothing
// else: what a first start leaves that died before the tables were made.
bool IsBlankDatabase(QSqlDatabase &db);

// Copies every row of this program's tables from the attached database named
// into the same tables of the main database, column by column and keys kept; a
// value missing there takes the column's default. Nothing else of that
// database is read: its triggers, views, indexes and other tables stay behind.
// Checks that each table then holds as many rows as there. Runs inside the
// caller's transaction; *why says what went wrong.
bool CopyTables(QSqlDatabase &db, const QString &fromSchema, QString *why = nullptr);

// The full check for a file offered as a database (restore): opens it read-only,
// runs the integrity check and LooksLikeProgramDatabase.
bool IsProgramDatabaseFile(const QString &path, QString *why = nullptr);

// ---- the server (PostgreSQL) --------------------------------------------------

// What a server database holds: nothing yet, this program's tables, or
// anything else (which is never changed).
enum class TServerContent { Empty, Ours, Foreign };
TServerContent ExamineServer(QSqlDatabase &db, QString *why = nullptr);

// Creates the tables, indexes, the settings table and the shipped rows in an
// empty server database, in one transaction. The numbering settings start from
// this PC's settings file. Two PCs doing it at once: one builds, the other finds
// the tables made.
bool CreateOnServer(QSqlDatabase &db, QString *why = nullptr);

// The table of settings shared by every PC (name, value).
QString SharedSettingsTable();

// The statement that reads the server's write counter.
QString ServerDataVersionSql();

// The channel on which the server announces each write, the payload being the
// table's name in lower case; CanonicalTableName gives it back as our code
// spells it (empty for a table not ours).
QString ServerNoticeChannel();
QString CanonicalTableName(const QString &name);

// Makes the server's change function announce writes, on servers made before
// it did; false when it cannot (the account may not replace the function).
bool EnsureServerNotices(QSqlDatabase &db);

// Brings a server database of an older version up to the current one (the
// tables added since), in its own transaction.
bool MigrateServer(QSqlDatabase &db, QString *why = nullptr);

// Copies every row of this program's tables from one open database to another
// (either engine each), keys kept, inside the caller's transaction on `to`,
// whose tables must be empty. Server key counters continue after the copied
// keys. Checks that each table then holds as many rows as there.
bool CopyRows(QSqlDatabase &from, QSqlDatabase &to, QString *why = nullptr);

// Empties this program's tables (the settings table stays), in the caller's
// transaction.
bool EmptyTables(QSqlDatabase &db, QString *why = nullptr);

} // namespace Schema
