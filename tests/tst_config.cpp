#include "TestEnv.h"

#include "config/AppPaths.h"
#include "config/IniHelper.h"

#include <QFile>
#include <QtTest>

class TestConfig : public QObject
{
    Q_OBJECT

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void shippedFileHoldsTheNumberKeys()
    {
        TTestEnv env(false);
        QCOMPARE(IniReadString("Main", "DeliveryNOPreCustom", "x"), QString());
        QCOMPARE(IniReadString("Main", "DeliveryNOPreDate", ""), QString("-1"));
        QCOMPARE(IniReadString("Main", "DeliveryNOBeginNum", ""), QString("0001"));
        // Everything else takes the caller's default.
        QCOMPARE(IniReadString("Main", "CurrentLanguage", "简体中文"), QString("简体中文"));
        QCOMPARE(IniReadBool("Main", "ActiveSkin", true), true);
        QCOMPARE(IniReadInteger("Main", "WindowState", 0), 0);
        QCOMPARE(IniReadString("Main", "LastLogin", "admin"), QString("admin"));
    }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QString>("expected");

        QTest::newRow("present but empty") << QByteArray("[Main]\nKey=\n") << "s" << "def" << "";
        QTest::newRow("missing key") << QByteArray("[Main]\nOther=1\n") << "s" << "def" << "def";
        QTest::newRow("missing section") << QByteArray("[SqlServer]\nKey=1\n") << "s" << "def" << "def";
        QTest::newRow("case of names") << QByteArray("[mAIN]\nkEY=v\n") << "s" << "def" << "v";
        QTest::newRow("chinese") << QByteArray("[Main]\nKey=①存根联\n") << "s" << "" << "①存根联";
        QTest::newRow("value with =") << QByteArray("[Main]\nKey=a=b\n") << "s" << "" << "a=b";
        QTest::newRow("garbage line skipped") << QByteArray("[Main]\n\x01garbage\xff\nKey=v\n") << "s" << "" << "v";
        QTest::newRow("crlf") << QByteArray("[Main]\r\nKey=v\r\n") << "s" << "" << "v";
        QTest::newRow("first section wins") << QByteArray("[Main]\nKey=1\n[Main]\nKey=2\n") << "s" << "" << "1";
        QTest::newRow("hex") << QByteArray("[Main]\nKey=0x1\n") << "i" << "0" << "1";
        QTest::newRow("hex upper") << QByteArray("[Main]\nKey=0XfF\n") << "i" << "0" << "255";
        QTest::newRow("bare 0x") << QByteArray("[Main]\nKey=0x\n") << "i" << "7" << "7";
        QTest::newRow("negative") << QByteArray("[Main]\nKey=-12\n") << "i" << "0" << "-12";
        QTest::newRow("int word") << QByteArray("[Main]\nKey=abc\n") << "i" << "5" << "5";
        QTest::newRow("int empty") << QByteArray("[Main]\nKey=\n") << "i" << "5" << "5";
        QTest::newRow("int trailing junk") << QByteArray("[Main]\nKey=12a\n") << "i" << "5" << "5";
        QTest::newRow("window state 2") << QByteArray("[Main]\nKey=2\n") << "b" << "0" << "1";
        QTest::newRow("bool -1") << QByteArray("[Main]\nKey=-1\n") << "b" << "0" << "1";
        QTest::newRow("bool 0") << QByteArray("[Main]\nKey=0\n") << "b" << "1" << "0";
        QTest::newRow("bool word, default false") << QByteArray("[Main]\nKey=yes\n") << "b" << "0" << "0";
        QTest::newRow("bool word, default true") << QByteArray("[Main]\nKey=yes\n") << "b" << "1" << "1";
    }

    void reads()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, kind);
        QFETCH(QString, defaultValue);
        QFETCH(QString, expected);
        TTestEnv env(false);
        writeFile(AppPaths::configFile(), content);
        QString actual;
        if (kind == "s")
            actual = IniReadString("Main", "Key", defaultValue);
        else if (kind == "i")
            actual = QString::number(IniReadInteger("Main", "Key", defaultValue.toInt()));
        else
            actual = IniReadBool("Main", "Key", defaultValue == "1") ? "1" : "0";
        QCOMPARE(actual, expected);
    }

    void missingFileGivesDefaultsAndFirstWriteCreatesIt()
    {
        TTestEnv env(false);
        QFile::remove(AppPaths::configFile());
        QCOMPARE(IniReadString("Main", "LastLogin", "admin"), QString("admin"));
        QCOMPARE(IniReadInteger("Main", "DeliveryListFilter", 0), 0);
        QVERIFY(IniWriteInteger("Main", "WindowState", 1));
        QCOMPARE(IniReadInteger("Main", "WindowState", 0), 1);
    }

    void writeReplacesInPlaceAndKeepsOtherLines()
    {
        TTestEnv env(false);
        const QByteArray before = "; note\r\n[Main]\r\nA=1\r\nnot a key line\r\nB=2\r\n\r\n[SqlServer]\r\nPort=1\r\n";
        writeFile(AppPaths::configFile(), before);

        QVERIFY(IniWriteString("main", "a", "新值"));
        QVERIFY(IniWriteBool("Main", "C", true));
        QVERIFY(IniWriteInteger("Other", "N", -5));

        const QByteArray expected = "; note\r\n[Main]\r\nA=新值\r\nnot a key line\r\nB=2\r\nC=1\r\n\r\n"
                                    "[SqlServer]\r\nPort=1\r\n\r\n[Other]\r\nN=-5\r\n";
        QCOMPARE(QString::fromUtf8(readFile(AppPaths::configFile())), QString::fromUtf8(expected));
    }

    void writeKeepsValueOnOneLine()
    {
        TTestEnv env(false);
        QVERIFY(IniWriteString("Main", "Remark", "a\r\nb"));
        QVERIFY(IniWriteString("Main", "Next", "x"));
        QCOMPARE(IniReadString("Main", "Remark", ""), QString("a b"));
        QCOMPARE(IniReadString("Main", "Next", ""), QString("x"));
    }

    void readOnlyFileIsLeftAsItWas()
    {
        TTestEnv env(false);
        const QString path = AppPaths::configFile();
        const QByteArray before = readFile(path);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(!IniWriteString("Main", "Director", "张三"));
        QVERIFY(!IniWriteString("Main", "DeliveryNOBeginNum", "9"));
        QCOMPARE(readFile(path), before);
        QCOMPARE(IniReadString("Main", "Director", "默认"), QString("默认"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    void readOnlyFolderIsLeftAsItWas()
    {
        TTestEnv env(false);
        const QString folder = AppPaths::dataDir();
        const QByteArray before = readFile(AppPaths::configFile());
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const bool written = IniWriteString("Main", "Director", "张三");
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!written);
        QCOMPARE(readFile(AppPaths::configFile()), before);
    }

    void permissionsSurviveAWrite()
    {
        TTestEnv env(false);
        const QString path = AppPaths::configFile();
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(IniWriteString("SqlServer", "Password", "x"));
        QCOMPARE(int(QFile::permissions(path) & 0x7077), int(QFile::ReadOwner | QFile::WriteOwner));
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
