/*
 * Runs the reader program as a child process and rebuilds a workbook from its standard output. The
 * reader writes one of two things, all numbers as little-endian 32-bit values. The cells, from
 * EncodeCells, are "TWB1", the row count, then a row, column and byte length with the UTF-8 bytes
 * for each non-empty cell, and finally a zero row. A refusal is "TWE1" followed by the UTF-8
 * message. Open reads that output under the limits in g_limits, which SetLimits replaces and Open
 * copies at its start. TReadBook::decode checks the cell bytes and rebuilds the cells.
 */
#include "import/WorkbookWorker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

WorkbookWorker::TLimits g_limits;

const QByteArray kCellsMagic("TWB1");
const QByteArray kRefusalMagic("TWE1");

void appendU32(QByteArray *out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out->append(bytes, 4);
}

// The cells as the reader handed them back.
class TReadBook : public TWorkbook
{
public:
    explicit TReadBook(int keptColumns) : TWorkbook(keptColumns) {}

    // False when the bytes are not what a reader writes.
    bool decode(const QByteArray &bytes)
    {
        // Decoding starts after the four-byte magic, which Open checks beforehand.
        qsizetype at = 4;
        const auto u32 = [&](quint32 *value) {
            if (bytes.size() - at < 4)
                return false;
            *value = qFromLittleEndian<quint32>(bytes.constData() + at);
            at += 4;
            return true;
        };
        quint32 rows = 0;
        // The row count is checked against the same cap the readers use, so a bad count cannot
        // size a larger sheet.
        if (!u32(&rows) || rows > quint32(Workbook::MaxRows))
            return false;
        noteUsedRow(int(rows));
        for (;;) {
            quint32 row = 0, column = 0, length = 0;
            if (!u32(&row))
                return false;
            // A zero row ends the list and must be the last four bytes; any trailing bytes reject
            // the whole output. Example: one cell "A" at row 2, column 1, in a two-row sheet takes
            // 4 + 4 + 12 + 1 + 4 = 25 bytes.
            if (row == 0)
                return at == bytes.size();
            // Each cell must lie within the announced rows and the kept columns, and its length
            // within the bytes left, so corrupt output is refused rather than read past its end.
            if (!u32(&column) || !u32(&length) || row > rows || column < 1 ||
                column > quint32(keptColumns()) || length > quint32(bytes.size() - at))
                return false;
            setCell(int(row), int(column), QString::fromUtf8(bytes.constData() + at, qsizetype(length)));
            at += length;
        }
    }
};

QString failure(const QString &reason, const QString &path)
{
    return QStringLiteral("无法读取工作簿：%1\n%2").arg(reason, QDir::toNativeSeparators(path));
}

} // namespace

namespace WorkbookWorker {

TLimits Limits()
{
    return g_limits;
}

void SetLimits(const TLimits &limits)
{
    g_limits = limits;
}

QString Program()
{
    // When this environment variable is set, it replaces the program beside this one.
    const QString set = qEnvironmentVariable("TAVRIN_READ_WORKBOOK");
    if (!set.isEmpty())
        return set;
    QString name = QString::fromLatin1(ProgramName);
#ifdef Q_OS_WIN
    name += QStringLiteral(".exe");
#endif
    return QCoreApplication::applicationDirPath() + '/' + name;
}

QByteArray EncodeCells(const TWorkbook &book)
{
    QByteArray out = kCellsMagic;
    appendU32(&out, quint32(book.rowCount()));
    book.forEachCell([&out](int row, int column, const QString &text) {
        const QByteArray bytes = text.toUtf8();
        appendU32(&out, quint32(row));
        appendU32(&out, quint32(column));
        appendU32(&out, quint32(bytes.size()));
        out += bytes;
    });
    appendU32(&out, 0);
    return out;
}

QByteArray EncodeRefusal(const QString &message)
{
    return kRefusalMagic + message.toUtf8();
}

} // namespace WorkbookWorker

namespace Workbook {

std::unique_ptr<TWorkbook> Open(const QString &path, int keptColumns, QString *error)
{
    using namespace WorkbookWorker;
    // The limits are copied once, so a SetLimits call during a read does not change this read.
    const TLimits limits = g_limits;
    const QString program = Program();
    if (!QFileInfo(program).isExecutable()) {
        *error = failure(QStringLiteral("找不到读取程序 %1").arg(QDir::toNativeSeparators(program)), path);
        return nullptr;
    }
    QProcess reader;
    reader.setProgram(program);
    reader.setArguments(
        {QStringLiteral("--columns"), QString::number(keptColumns), QStringLiteral("--"), path});
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    // In the reader, before it starts: its memory, its processor time (a
    // second chance should the kill below not come), no core file.
    const auto memory = rlim_t(limits.memoryBytes);
    // The processor-time limit runs five seconds past the wall-clock deadline, so it only acts if
    // the kill below never happens.
    const auto cpu = rlim_t(limits.seconds + 5);
    reader.setChildProcessModifier([memory, cpu] {
        const rlimit as{memory, memory};
        setrlimit(RLIMIT_AS, &as);
        const rlimit time{cpu, cpu};
        setrlimit(RLIMIT_CPU, &time);
        const rlimit core{0, 0};
        setrlimit(RLIMIT_CORE, &core);
    });
#endif
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted(10000)) {
        *error = failure(QStringLiteral("读取程序无法启动（%1）").arg(reader.errorString()), path);
        return nullptr;
    }
    // Read as it comes, so a reader that writes without end is stopped too.
    QByteArray out;
    QDeadlineTimer deadline(qint64(limits.seconds) * 1000);
    const auto stop = [&reader] {
        reader.kill();
        reader.waitForFinished(5000);
    };
    // Output is collected while the reader runs, so both the deadline and the output cap are
    // checked before it exits.
    while (reader.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            stop();
            *error = failure(
                QStringLiteral("%1 秒内没有读完，工作簿可能已损坏或内容过于庞大").arg(limits.seconds), path);
            return nullptr;
        }
        // The clamp keeps each wait between 1 and 200 ms and never past the deadline.
        reader.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 200)));
        out += reader.readAllStandardOutput();
        if (out.size() > MaxOutputBytes) {
            stop();
            *error = failure(QStringLiteral("工作表的内容太多，不像是客户或产品清单"), path);
            return nullptr;
        }
    }
    // Picks up output written just before the reader exited.
    out += reader.readAllStandardOutput();
    // A crash is reported before the exit code is looked at, and the out-of-memory code is checked
    // before any output is trusted.
    if (reader.exitStatus() == QProcess::CrashExit) {
        *error = failure(QStringLiteral("读取时出错中止，工作簿可能已损坏"), path);
        return nullptr;
    }
    if (reader.exitCode() == ExitOutOfMemory) {
        *error = failure(QStringLiteral("读取用到的内存超过 %1 MB，工作簿可能已损坏或内容过于庞大")
                             .arg(limits.memoryBytes / (1024 * 1024)),
                         path);
        return nullptr;
    }
    // A refusal's message is shown as written, whatever the exit code.
    if (out.startsWith(kRefusalMagic)) {
        *error = QString::fromUtf8(out.mid(kRefusalMagic.size()));
        return nullptr;
    }
    auto book = std::make_unique<TReadBook>(keptColumns);
    // Anything else is bad output: a nonzero exit code, a missing cells magic, or bytes that
    // decode rejects.
    if (reader.exitCode() != 0 || !out.startsWith(kCellsMagic) || !book->decode(out)) {
        *error =
            failure(QStringLiteral("读取程序交回的内容不完整（退出代码 %1）").arg(reader.exitCode()), path);
        return nullptr;
    }
    return book;
}

} // namespace Workbook
