#include "TestEnv.h"

#include <QtTest>

class TestImportWindows : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(TestImportWindows)
#include "tst_import_windows.moc"
