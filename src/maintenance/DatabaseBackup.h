#pragma once

#include <QDateTime>
#include <QString>

// Backups of the database: whole-file snapshots under a time-stamped name in the
// backup folder, and putting such a file back in place of the database.

// "Tavrin（备份目录）" in the user's home folder.
QString DefaultBackupFolder();

// The program-wide backup folder; DefaultBackupFolder() until one is loaded or set.
QString BackupFolder();
void SetBackupFolder(const QString &folder);

// Reads Main/DatabaseBackupPath into the backup folder.
void LoadBackupFolderSetting();

// "Data_yyyy_MM_dd_HH：mm：ss.bak", with full-width colons.
QString BackupFileName(const QDateTime &moment);

// Writes a consistent snapshot of the open database into the folder, named by
// BackupFileName(Clock::now()). The folder itself is created when missing (not
// its parents). An existing file of that name is never overwritten: the backup
// fails instead. Nothing is shown; the answer says whether the file was written.
bool BackupDatabase(const QString &folder, QString *writtenPath = nullptr);

// Puts the file in place of the database file. The file must be a sound database
// of this program and not the database file itself; the current database is
// first backed up into BackupFolder(). On success the database is left closed
// (the program is to end). On failure the database file is as it was, the
// database is open again and *why says what went wrong.
bool RestoreDatabase(const QString &path, QString *why = nullptr);
