#pragma once

#include "store/ServerSettings.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The only road to the database. One connection is opened at start and kept.
// Every statement takes its values as bound parameters ("?" markers), never
// written into the statement text.

// Opens Data/Data.db, creating it with the tables and the shipped rows when it
// is missing or is the blank leftover of a first start that died. The new file
// is built under a temporary name and renamed into place when complete. A file
// that holds anything else is left untouched and the answer is false;
// DatabaseOpenError() then says why.
bool OpenDatabase();
void CloseDatabase();
QSqlDatabase Database();

// The server the open database lies on; `enabled` false when the program works
// on its local file.
TServerSettings OpenServerSettings();

// Whether the settings file now names another database than the one the program
// works on: server settings take effect only at the next start.
bool ServerSettingsWaitForRestart();

// The database in use, for the status bar: the file's path, or the server,
// port and database.
QString DatabaseInUseText();

// Why the last OpenDatabase failed, in words for the user; empty after success.
QString DatabaseOpenError();

// Why the database cannot be used now, for a message: DatabaseOpenError(), or
// when that is empty "无法连接数据库服务器" on a server and the file's name otherwise.
QString DatabaseUnreachableText();

// Whether the open database can only be read: the system refuses to write the
// file. Every save would fail; the program says so at start.
bool DatabaseIsReadOnly();

// Whether the database is open and answers a trivial query. The time-out is
// kept for callers' sake; the store is in-process and answers at once.
bool CanConnect(int timeoutSeconds = 3);

// Runs a read statement. The query is active on success; on failure the error
// report is shown and the query is left inactive. Nothing is shown when the
// database is not open.
QSqlQuery GetQuery(const QString &sql, const QVariantList &params = {});

// Whether a row of the table has this value in the column. Table and column are
// names of this program's schema (anything else answers false); with ignoreCase
// the comparison ignores the letter case of A–Z.
bool Exists(const QString &table, const QString &field, const QVariant &value, bool ignoreCase = true);

// The first column of every row, as text; empty when the statement fails.
QStringList GetFirstColumn(const QString &sql, const QVariantList &params = {});

// The first column of the first row, or an invalid value.
QVariant GetFirstValue(const QString &sql, const QVariantList &params = {});

// Runs a writing statement; true when it affected at least one row.
bool ExecSql(const QString &sql, const QVariantList &params = {});
bool InsertSql(const QString &sql, const QVariantList &params = {});
bool UpdateSql(const QString &sql, const QVariantList &params = {});
bool DeleteSql(const QString &sql, const QVariantList &params = {});

// The key the database gave the last inserted row.
qint64 LastInsertId();

// What a reader that keeps rows in memory compares to know they are still the
// file's: which file the connection has open, and SQLite's data_version, which
// moves when another connection (a restore, a second program) commits to it.
// Writes of the program's own connection do not move it; they are announced
// through TDataChanges. The version is -1 when it cannot be read.
struct TDatabaseState
{
    QString file;
    qint64 dataVersion = -1;
    bool operator==(const TDatabaseState &) const = default;
};
TDatabaseState CurrentDatabaseState();

// Whether the server tells this PC of every other PC's write as it commits
// (TDataChanges then announces it): what is kept in memory needs no check of
// the change counter before use.
bool ServerNoticesActive();

// "函数名：…\r异常类名：…\r异常信息：…" in a plain box. A statement the system
// refused because the database file can only be read gets no such report: the
// clerk reads ReadOnlyWriteText() instead, once for all the statements of one
// transaction, and nothing while a TQuietReadOnly lives.
QString DbErrorReport(const QString &operation, const QString &errorClass, const QString &message);
void ReportDbError(const QString &operation, const QSqlError &error);

// Whether the failure is the database refusing to write because its file can
// only be read (SQLite's READONLY code and its extended forms).
bool IsReadOnlyError(const QSqlError &error);

// Whether the last statement that failed was refused that way. Cleared when a
// writing statement (ExecSql) or a transaction starts; reads that succeed
// leave it as it is.
bool LastWriteWasReadOnly();

// "数据库文件只读，无法保存。"
QString ReadOnlyWriteText();

// Held by a caller that says a read-only refusal in its own words (asking
// LastWriteWasReadOnly()): while one lives, such a refusal shows nothing.
class TQuietReadOnly
{
public:
    TQuietReadOnly();
    ~TQuietReadOnly();
    TQuietReadOnly(const TQuietReadOnly &) = delete;
    TQuietReadOnly &operator=(const TQuietReadOnly &) = delete;
};

// A write transaction: BEGIN IMMEDIATE at the outermost level, a savepoint inside
// another transaction. Rolled back when destroyed without commit().
class TTransaction
{
public:
    TTransaction();
    ~TTransaction();
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;

    bool isOpen() const { return m_open; }
    bool commit();
    void rollback();

private:
    bool m_open = false;
    int m_level = 0;
};
