// tavrin-read-workbook: reads the first worksheet of one workbook and writes
// its kept cells to standard output, for the import (see WorkbookWorker.h).
// It runs as a process of its own so that a workbook that crashes a reader,
// never ends or needs too much memory costs only this process.
//
//   tavrin-read-workbook --columns N -- FILE

#include "import/Workbook.h"
#include "import/WorkbookWorker.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace {

bool writeAll(const QByteArray &bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) &&
           std::fflush(stdout) == 0;
}

// Faults on request, so the tests can show what the import makes of them.
void testFault()
{
    const QByteArray fault = qgetenv("TAVRIN_READER_FAULT");
    if (fault == "crash") {
        std::raise(SIGSEGV);
    } else if (fault == "hang") {
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    } else if (fault == "memory") {
        for (;;) {
            auto *block = new char[64 * 1024 * 1024];
            std::memset(block, 1, 64 * 1024 * 1024);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() != 4 || args[0] != QLatin1String("--columns") || args[2] != QLatin1String("--")) {
        std::fprintf(stderr, "usage: %s --columns N -- FILE\n", WorkbookWorker::ProgramName);
        return 64;
    }
    bool ok = false;
    const int columns = args[1].toInt(&ok);
    if (!ok || columns < 1 || columns > 16384) {
        std::fprintf(stderr, "%s: bad column count\n", WorkbookWorker::ProgramName);
        return 64;
    }
    try {
        testFault();
        QString error;
        const std::unique_ptr<TWorkbook> book = Workbook::ReadFile(args[3], columns, &error);
        if (!book)
            return writeAll(WorkbookWorker::EncodeRefusal(error)) ? 2 : 1;
        const QByteArray cells = WorkbookWorker::EncodeCells(*book);
        if (cells.size() > WorkbookWorker::MaxOutputBytes)
            return writeAll(WorkbookWorker::EncodeRefusal(
                       QStringLiteral("工作表的内容太多，不像是客户或产品清单。")))
                       ? 2
                       : 1;
        return writeAll(cells) ? 0 : 1;
    } catch (const std::bad_alloc &) {
        return WorkbookWorker::ExitOutOfMemory;
    }
}
