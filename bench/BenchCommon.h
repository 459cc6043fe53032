#pragma once

// Pieces both benchmark programs use.

#include "PickerReference.h"
#include "RawSqlite.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace BenchCommon {

// A check before timing failed: the message, and the program ends with code 3.
[[noreturn]] inline void Fail(const QString &message)
{
    std::fprintf(stderr, "\n%s: CHECK FAILED: %s\n",
                 qPrintable(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
                 qPrintable(message));
    std::fflush(stderr);
    std::exit(3);
}

inline std::string Utf8(const QString &s)
{
    return s.toStdString();
}

// Every product as the brute-force picker search needs it, through either
// engine's raw connection.
template <class Db> QList<PickerReference::TProductRow> LoadProducts(Db &raw)
{
    QList<PickerReference::TProductRow> products;
    typename Db::Stmt q(raw, "SELECT ID, Code, Name, Unit, Price, Remark FROM tb_Product");
    auto text = [&q](int c) {
        return QString::fromUtf8(q.text(c).data(), static_cast<qsizetype>(q.text(c).size()));
    };
    while (q.step())
        products.append({q.integer(0), text(1), text(2), text(3), q.real(4), text(5)});
    return products;
}

} // namespace BenchCommon
