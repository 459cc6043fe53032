#pragma once

#include "import/Workbook.h"

#include <QByteArray>
#include <QString>

// The reader program, tavrin-read-workbook, beside the program: it reads one
// workbook in-process (Workbook::ReadFile) and hands the kept cells back on its
// standard output. Workbook::Open runs it under limits of time and memory.
namespace WorkbookWorker {

constexpr auto ProgramName = "tavrin-read-workbook";

struct TLimits
{
    int seconds = 30;                          // then the reader is killed
    qint64 memoryBytes = 1536ll * 1024 * 1024; // address space of the reader
};
TLimits Limits();
void SetLimits(const TLimits &limits);

// The reader program: $TAVRIN_READ_WORKBOOK when set, else the one beside
// this program (the build folder, or /usr/bin when installed).
QString Program();

// What the reader writes: the cells, or why the workbook was refused.
constexpr qint64 MaxOutputBytes = 128ll * 1024 * 1024;
QByteArray EncodeCells(const TWorkbook &book);
QByteArray EncodeRefusal(const QString &message);

// The reader's exit code when it ran out of memory.
constexpr int ExitOutOfMemory = 3;

} // namespace WorkbookWorker
