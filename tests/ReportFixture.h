#pragma once

#include "report/Fr3Reader.h"

#include <QTest>

// A report template of tests/data/report, as the reader builds it; an empty
// report (and a warning naming the file) when it cannot be read.
inline TReport LoadReportFixture(const QString &file)
{
    TReport report;
    QString error;
    const QString path = QFINDTESTDATA("data/report/" + file);
    if (!LoadFr3(path, report, &error))
        qWarning() << "cannot load" << path << error;
    return report;
}
