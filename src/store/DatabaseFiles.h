#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

// The database as files: making one under a temporary name and putting it in
// place in one step, flushing it to the disk, keeping it to its owner, and
// saying in plain words why SQLite could not do something with it.
namespace DbFiles {

// An empty file of a fresh temporary name (AppPaths::temporaryPrefix) in the
// folder, readable and writable by the owner only. Empty text when it cannot be
// made; *error then says why.
QString createTemporaryFile(const QString &folder, const QString &what, QString *error);

// Flushes a file or a folder's entries to the disk.
bool syncFile(const QString &path);

// Gives the file `from` the name `to` unless a file of that name exists, in one
// step: two writers that pick the same free name at once cannot both get it.
// (QFile::rename checks and then renames where the file system lacks a
// no-replace rename.) False when `to` exists or the rename failed.
bool renameWithoutReplacing(const QString &from, const QString &to);

// While it lives, asks the system every quarter second to start writing the
// file's new pages to disk, so that a large file written by someone else (VACUUM
// INTO) is mostly on disk when it is synced. Does nothing where the system has
// no such call.
class TEarlyWriteback
{
public:
    explicit TEarlyWriteback(const QString &path);
    ~TEarlyWriteback();
    TEarlyWriteback(const TEarlyWriteback &) = delete;
    TEarlyWriteback &operator=(const TEarlyWriteback &) = delete;

private:
    struct TState;
    std::unique_ptr<TState> m_state;
};
bool syncFolder(const QString &folder);

// Renames from to to in one step, replacing a file of that name.
bool replaceFile(const QString &from, const QString &to, QString *error);

// Owner may read and write; nobody else anything.
bool makeOwnerOnly(const QString &path);

// The files SQLite keeps beside a database file: -wal, -shm, -journal.
QStringList companions(const QString &database);

// A connection of its own on a file, named uniquely, for one piece of work on
// any thread. Closed and removed when it goes out of scope.
class TScopedConnection
{
public:
    TScopedConnection(const QString &path, const QString &options);
    ~TScopedConnection();
    TScopedConnection(const TScopedConnection &) = delete;
    TScopedConnection &operator=(const TScopedConnection &) = delete;

    QSqlDatabase &db() { return m_db; }
    bool isOpen() const { return m_db.isOpen(); }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// Why an operation on a database file failed, in the program's words: a full
// disk is "磁盘空间不足", a damaged file or one that is no database says so, a
// refused file names the missing permission. Other failures give SQLite's text.
QString plainReason(const QSqlError &error);

// Runs one statement on the connection; false with *error set to plainReason.
bool exec(QSqlDatabase &db, const QString &sql, QString *error, const QVariantList &params = {});

} // namespace DbFiles
