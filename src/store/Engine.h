#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;
class QSqlQuery;

// The one place that knows which database engine runs: the embedded SQLite file
// (the default) or a PostgreSQL server shared by several PCs (QPSQL). Every
// statement of the program is written once, in SQLite's words; the few that
// differ are given here.
//
// On PostgreSQL the columns compared without letter case are of type citext, so
// "=", LIKE, ORDER BY and the unique indexes ignore case there as NOCASE does in
// SQLite (citext folds with lower(), which folds more than A–Z). A statement's
// "[index]" becomes "index" in double quotes, " COLLATE NOCASE" is dropped (the
// column already compares so), "AS INTEGER)" becomes "AS BIGINT)", SQLite's
// integers being 64 bits wide, and a unary "+" before a column name (SQLite's
// way of keeping a condition off an index, written without a blank after the
// "+") is dropped.
namespace Engine {

enum class TKind { SQLite, PostgreSQL };

// The engine of the open connection; SQLite when none is open.
TKind Kind();
bool IsServer();

// The statement as the open engine takes it.
QString Translate(const QString &sql);

// Prepares the statement, binds the values in order and runs it. A null text
// binds as the empty text: text columns hold '' and never null.
bool BindAndRun(QSqlQuery &query, const QString &sql, const QVariantList &params);

// The same binding for a statement prepared through SQLite's own handle:
// whole numbers and booleans as integers, doubles as reals, a null text as the
// empty text, any other null as NULL, everything else as its text.
bool BindSqlite(sqlite3_stmt *statement, const QVariantList &params);

// The expression's integer value as text, zero-padded to the width.
QString ZeroPadded(const QString &expression, int width);

// In a GROUP BY over rows with the key column, the column's value on the row
// with the greatest key.
QString LastOf(const QString &column, const QString &key);

// An insert into one of our tables as a statement that gives back the new
// row's key, where the engine needs that (the server); else the statement as it is.
QString ReturningKey(const QString &sql);

// "column LIKE ?" with a backslash as escape, ignoring letter case on either
// engine (SQLite's LIKE folds A–Z; the server's ILIKE folds every letter), and
// the pattern that finds the text anywhere in the column, its "%", "_" and "\"
// taken as plain characters.
QString ContainsCondition(const QString &column);
QString ContainsPattern(const QString &text);

// What follows a text column compared with "=" to ignore letter case: on the
// server the column's own type does so, on the file SQLite's NOCASE (A–Z).
QString IgnoreCaseCollation();

// The first statement of a write transaction.
QString BeginWrite();

// SQLite's own handle on the open file, for reading in bulk without Qt's
// conversions; null on other engines.
sqlite3 *SqliteHandle();

} // namespace Engine
