#pragma once

#include "report/ReportModel.h"

#include <QByteArray>
#include <QString>

// Reads .fr3 templates. The reader scans tags and attributes without a strict
// XML parser: older files (an XML declaration without standalone=) may hold the
// memo Text in UTF-8 and every other attribute in the Windows code page (GBK),
// bytes a strict parser rejects; an older file that is valid UTF-8 throughout is
// read as UTF-8. Newer files are UTF-8 throughout. The structure must be
// well-formed to the file's end (a file cut short is refused, naming the line);
// a lone "&" is read as itself.

// Files larger than this, nested deeper, or holding more elements and attributes
// in all are refused with a message: no template comes near them, and reading,
// writing and printing such a file would take gigabytes or overflow the stack.
constexpr qsizetype kMaxTemplateBytes = 16 * 1024 * 1024;
constexpr int kMaxTemplateDepth = 256;
constexpr qsizetype kMaxTemplateItems = 200000;

// An inherited report (root <inherited ParentReport="base.fr3">) is laid over its
// parent, which must lie beside it; the result is a whole report (saving it
// writes the parent's content too). From bytes alone it is refused.
bool LoadFr3(const QString &path, TReport &report, QString *error = nullptr);
bool ReadFr3(const QByteArray &bytes, TReport &report, QString *error = nullptr);

// GBK (code page 936) bytes as text (read as GB18030); undecodable bytes become U+FFFD.
QString DecodeGbk(const QByteArray &bytes);
