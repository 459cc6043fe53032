#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file's contents in one step: the bytes go to a temporary file in
// the same folder (readable and writable by the owner only) that is then renamed
// over the file. Other readers see the old contents or the new, never a mix.
// There is no flush to disk: after a power cut the file may be the previous one,
// which callers must accept (files that must survive use QSaveFile instead).
// False, with the reason in *error, when nothing was replaced.
bool ReplaceFileContents(const QString &path, const QByteArray &bytes, QString *error = nullptr);
