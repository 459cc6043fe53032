#pragma once

// Shared by the fuzz targets: each defines LLVMFuzzerTestOneInput (and may define
// LLVMFuzzerInitialize), and is linked either with libFuzzer (make fuzz) or with
// ReplayMain.cpp, which feeds it the saved inputs (make test).

#include <QByteArray>
#include <QPair>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

inline QByteArray FuzzInput(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A property that does not hold stops the run; the fuzzer keeps the input.
[[noreturn]] inline void FuzzFailed(const char *condition, const QString &detail)
{
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", condition, qPrintable(detail.left(2000)));
    std::abort();
}

#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            FuzzFailed(#condition, detail);                                                                  \
    } while (false)

// Splits an input at its first byte 0: the parts a target needs two of.
inline QPair<QByteArray, QByteArray> FuzzSplit(const QByteArray &input)
{
    const qsizetype at = input.indexOf('\0');
    if (at < 0)
        return {input, QByteArray()};
    return {input.left(at), input.mid(at + 1)};
}
