#pragma once

#include "report/ReportModel.h"

#include <QByteArray>
#include <QString>

// Writes .fr3 templates in the newer form: UTF-8 throughout, declared with
// standalone="no", quotes, ampersands, angle brackets and control characters as
// numeric entities. Changed typed members are stored into the attribute lists
// first; everything else is written as read.

QByteArray WriteFr3(const TReport &report);
// Saves atomically (a temporary file renamed over the file); a read-only file
// or folder is refused with *error and left as it is.
bool SaveFr3(const QString &path, const TReport &report, QString *error = nullptr);
