#include "TestEnv.h"

#include "common/AtomicFile.h"
#include "config/AppPaths.h"
#include "config/IniHelper.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <unistd.h>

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
        // An empty array on open failure, so a missing or unreadable file compares as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void shippedFileHoldsTheNumberKeys()
    {
        TTestEnv env(false);
        // The shipped file holds this key with no value, so the empty string wins over the default
        // "x".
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

        // A key with an empty value counts as present for strings and gives "", whereas the
        // integer and bool readers below fall back to their default for it.
        QTest::newRow("present but empty") << QByteArray("[Main]\nKey=\n") << "s"
                                           << "def"
                                           << "";
        QTest::newRow("missing key") << QByteArray("[Main]\nOther=1\n") << "s"
                                     << "def"
                                     << "def";
        QTest::newRow("missing section") << QByteArray("[SqlServer]\nKey=1\n") << "s"
                                         << "def"
                                         << "def";
        // Section and key names match regardless of letter case.
        QTest::newRow("case of names") << QByteArray("[mAIN]\nkEY=v\n") << "s"
                                       << "def"
                                       << "v";
        QTest::newRow("chinese") << QByteArray("[Main]\nKey=①存根联\n") << "s"
                                 << ""
                                 << "①存根联";
        // Only the first "=" separates key from value; the rest stays in the value.
        QTest::newRow("value with =") << QByteArray("[Main]\nKey=a=b\n") << "s"
                                      << ""
                                      << "a=b";
        QTest::newRow("garbage line skipped") << QByteArray("[Main]\n\x01garbage\xff\nKey=v\n") << "s"
                                              << ""
                                              << "v";
        QTest::newRow("crlf") << QByteArray("[Main]\r\nKey=v\r\n") << "s"
                              << ""
                              << "v";
        // With a section repeated, the first one's value is the one read.
        QTest::newRow("first section wins") << QByteArray("[Main]\nKey=1\n[Main]\nKey=2\n") << "s"
                                            << ""
                                            << "1";
        QTest::newRow("hex") << QByteArray("[Main]\nKey=0x1\n") << "i"
                             << "0"
                             << "1";
        // The hex prefix works in either case: 0XfF reads as 255.
        QTest::newRow("hex upper") << QByteArray("[Main]\nKey=0XfF\n") << "i"
                                   << "0"
                                   << "255";
        // A prefix with no digits is not a number, so the default 7 comes back.
        QTest::newRow("bare 0x") << QByteArray("[Main]\nKey=0x\n") << "i"
                                 << "7"
                                 << "7";
        QTest::newRow("negative") << QByteArray("[Main]\nKey=-12\n") << "i"
                                  << "0"
                                  << "-12";
        QTest::newRow("int word") << QByteArray("[Main]\nKey=abc\n") << "i"
                                  << "5"
                                  << "5";
        QTest::newRow("int empty") << QByteArray("[Main]\nKey=\n") << "i"
                                   << "5"
                                   << "5";
        // A number followed by letters is rejected whole instead of being read as 12.
        QTest::newRow("int trailing junk") << QByteArray("[Main]\nKey=12a\n") << "i"
                                           << "5"
                                           << "5";
        // Any nonzero integer counts as true: both 2 and -1 read as 1, and only 0 reads as false.
        QTest::newRow("window state 2") << QByteArray("[Main]\nKey=2\n") << "b"
                                        << "0"
                                        << "1";
        QTest::newRow("bool -1") << QByteArray("[Main]\nKey=-1\n") << "b"
                                 << "0"
                                 << "1";
        QTest::newRow("bool 0") << QByteArray("[Main]\nKey=0\n") << "b"
                                << "1"
                                << "0";
        // A value that is not a number gives the caller's default, false here and true in the next
        // row.
        QTest::newRow("bool word, default false") << QByteArray("[Main]\nKey=yes\n") << "b"
                                                  << "0"
                                                  << "0";
        QTest::newRow("bool word, default true") << QByteArray("[Main]\nKey=yes\n") << "b"
                                                 << "1"
                                                 << "1";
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
        // kind picks the reader, and integer and bool results are turned into text so every row
        // compares through the one expected column.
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
        // With no file every read gives its default, and the first write creates the file so the
        // next read sees 1.
        QCOMPARE(IniReadString("Main", "LastLogin", "admin"), QString("admin"));
        QCOMPARE(IniReadInteger("Main", "DeliveryListFilter", 0), 0);
        QVERIFY(IniWriteInteger("Main", "WindowState", 1));
        QCOMPARE(IniReadInteger("Main", "WindowState", 0), 1);
    }

    void writeReplacesInPlaceAndKeepsOtherLines()
    {
        TTestEnv env(false);
        // A CRLF file with a comment, a line without "=" and a blank line before the next section,
        // all of which must come through the writes byte for byte.
        const QByteArray before =
            "; note\r\n[Main]\r\nA=1\r\nnot a key line\r\nB=2\r\n\r\n[SqlServer]\r\nPort=1\r\n";
        writeFile(AppPaths::configFile(), before);

        // Lower-case "main" and "a" find the existing [Main] and A: the value is replaced on its
        // own line and the key keeps its spelling A.
        QVERIFY(IniWriteString("main", "a", "新值"));
        // A new key in an existing section goes after that section's last key line B=2, before the
        // blank line, and true is written as 1.
        QVERIFY(IniWriteBool("Main", "C", true));
        // An unknown section is appended at the end after a blank line, using the file's CRLF
        // endings.
        QVERIFY(IniWriteInteger("Other", "N", -5));

        const QByteArray expected = "; note\r\n[Main]\r\nA=新值\r\nnot a key line\r\nB=2\r\nC=1\r\n\r\n"
                                    "[SqlServer]\r\nPort=1\r\n\r\n[Other]\r\nN=-5\r\n";
        QCOMPARE(QString::fromUtf8(readFile(AppPaths::configFile())), QString::fromUtf8(expected));
    }

    void writeKeepsValueOnOneLine()
    {
        TTestEnv env(false);
        // The value's line break comes back as one space, and the key written next still reads as
        // its own key, so the value stayed on one line in the file.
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
        // Both writes must report failure, including the one to a key the file already holds.
        QVERIFY(!IniWriteString("Main", "Director", "张三"));
        QVERIFY(!IniWriteString("Main", "DeliveryNOBeginNum", "9"));
        // The bytes are unchanged and the refused value is not read back.
        QCOMPARE(readFile(path), before);
        QCOMPARE(IniReadString("Main", "Director", "默认"), QString("默认"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    void readOnlyFolderIsLeftAsItWas()
    {
        TTestEnv env(false);
        const QString folder = AppPaths::dataDir();
        const QByteArray before = readFile(AppPaths::configFile());
        // The file itself stays writable; only its folder loses write permission, and the write
        // must still be refused.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const bool written = IniWriteString("Main", "Director", "张三");
        // Permissions go back before QVERIFY, because a failing QVERIFY returns from the test at
        // once and would leave the folder unwritable.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!written);
        QCOMPARE(readFile(AppPaths::configFile()), before);
    }

    // A Config.ini saved in GBK, as Chinese Windows editors do: it reads as written,
    // and a write changes the bytes of its own line only.
    void gbkFileKeepsItsOtherLines_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        // "; 设置" CRLF "[Main]" CRLF "Lian1=①存根联" CRLF "Director=张三" CRLF
        const QByteArray comment = "; \xC9\xE8\xD6\xC3\r\n";
        const QByteArray lian1 = "Lian1=\xA2\xD9\xB4\xE6\xB8\xF9\xC1\xAA\r\n";
        const QByteArray director = "Director=\xD5\xC5\xC8\xFD\r\n";
        // The key is given as "director"; the expected bytes keep the file's spelling Director and
        // differ only in that line's value.
        QTest::newRow("changed value")
            << "Main"
            << "director"
            << "李四" << comment + "[Main]\r\n" + lian1 + "Director=\xC0\xEE\xCB\xC4\r\n";
        QTest::newRow("added key") << "Main"
                                   << "Storage"
                                   << "仓库"
                                   << comment + "[Main]\r\n" + lian1 + director +
                                          "Storage=\xB2\xD6\xBF\xE2\r\n";
        // A new section follows a blank line in the file's CRLF endings, and an ASCII value adds
        // only ASCII bytes.
        QTest::newRow("added section")
            << "SqlServer"
            << "Port"
            << "1433" << comment + "[Main]\r\n" + lian1 + director + "\r\n[SqlServer]\r\nPort=1433\r\n";
        // A character GBK lacks is written in GB18030, which the file is read as.
        QTest::newRow("beyond gbk") << "Main"
                                    << "director"
                                    << "😀"
                                    << comment + "[Main]\r\n" + lian1 + "Director=\x94\x39\xFC\x36\r\n";
    }
    void gbkFileKeepsItsOtherLines()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        TTestEnv env(false);
        writeFile(AppPaths::configFile(),
                  "; \xC9\xE8\xD6\xC3\r\n[Main]\r\nLian1=\xA2\xD9\xB4\xE6\xB8\xF9\xC1\xAA\r\n"
                  "Director=\xD5\xC5\xC8\xFD\r\n");
        QCOMPARE(IniReadString("Main", "Lian1", ""), QString("①存根联"));
        QCOMPARE(IniReadString("Main", "Director", ""), QString("张三"));

        QVERIFY(IniWriteString(section, key, value));
        // Compared as hex so that a mismatch shows which bytes differ.
        QCOMPARE(readFile(AppPaths::configFile()).toHex(' '), after.toHex(' '));
        QCOMPARE(IniReadString(section, key, ""), value);
        // A line the write did not touch must still decode as before.
        QCOMPARE(IniReadString("Main", "Lian1", ""), QString("①存根联"));
    }

    // Only "\n" ends a line: a key added after a last line that ends in a lone
    // "\r" does not join that line.
    void keyAfterALoneCarriageReturn()
    {
        // TIniText works on bytes in memory with no file: setValue edits the text and bytes()
        // returns it.
        TIniText text(QByteArray("[Main]\r\nA=1\r"));
        text.setValue("Main", "B", "2");
        // The lone "\r" gains a "\n" so that A=1 ends its line, and B=2 follows without a line
        // ending of its own.
        QCOMPARE(text.bytes(), QByteArray("[Main]\r\nA=1\r\nB=2"));
        // Parsing the result again shows that A's value took in neither the "\r" nor the new key.
        const TIniText reread(text.bytes());
        QCOMPARE(reread.value("Main", "A"), std::optional<QString>("1"));
        QCOMPARE(reread.value("Main", "B"), std::optional<QString>("2"));
    }

    // A file far larger than any settings file is not read (reads give what an
    // unreadable file gives) and not written over.
    void oversizedFileIsLeftAlone()
    {
        TTestEnv env(false);
        // The header plus kMaxBytes filler bytes puts the file past the limit, whatever kMaxBytes
        // is.
        const QByteArray content = "[Main]\nDirector=x\n" + QByteArray(TIniFile::kMaxBytes, '#');
        writeFile(AppPaths::configFile(), content);
        // The string read gives an empty string and the integer read gives -1, ignoring the
        // defaults passed.
        QCOMPARE(IniReadString("Main", "Director", "default"), QString());
        QCOMPARE(IniReadInteger("Main", "WindowState", 0), -1);
        QVERIFY(!IniWriteString("Main", "Director", "y"));
        QCOMPARE(readFile(AppPaths::configFile()), content);
        TIniText text;
        QString error;
        // The lower-level read reports Failed and fills the error with the file name and a
        // too-large reason.
        QCOMPARE(ConfigFile().read(text, &error), TIniFile::ReadState::Failed);
        QVERIFY2(error.contains("Config.ini") && error.contains("太大"), qPrintable(error));
    }

    // Start-up says once when Config.ini is there but cannot be read: which file,
    // why, and what that means. A good file, or none, says nothing.
    void unreadableFileIsSaidAtStart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // empty: nothing to say
        QTest::newRow("shipped file") << "good" << QString();
        QTest::newRow("missing") << "missing" << QString();
        QTest::newRow("far too large") << "large"
                                       << "文件太大";
        QTest::newRow("no read permission") << "denied"
                                            << "Permission denied";
    }
    void unreadableFileIsSaidAtStart()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TTestEnv env(false);
        const QString path = AppPaths::configFile();
        if (kind == "missing")
            QVERIFY(QFile::remove(path));
        if (kind == "large")
            writeFile(path, "[Main]\n" + QByteArray(TIniFile::kMaxBytes + 1, '#'));
        if (kind == "denied") {
            // root is not held back by file permissions, so the denied case cannot be produced
            // when running as root.
            if (geteuid() == 0)
                QSKIP("root reads every file");
            // An empty permission set: nobody, not even the owner, may read.
            QVERIFY(QFile::setPermissions(path, QFile::Permissions()));
        }
        const QString problem = ConfigFileProblem();
        // Read access is given back right after the call, before any check can end the test early.
        if (kind == "denied")
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (reason.isEmpty()) {
            QCOMPARE(problem, QString());
            return;
        }
        // The message starts with the native path and a full-width colon, then must hold the
        // reason and both texts on running with default settings and not saving delivery notes.
        QVERIFY2(problem.startsWith("无法读取设置文件 " + QDir::toNativeSeparators(path) + "：") &&
                     problem.contains(reason) && problem.contains("程序将使用默认设置运行") &&
                     problem.contains("不会保存送货单"),
                 qPrintable(problem));
    }

    // The settings file holds the scrambled server password: only its owner reads it.
    void configFileIsOwnerOnly_data()
    {
        QTest::addColumn<bool>("shippedCopy");
        QTest::newRow("created by the first write") << false;
        QTest::newRow("shipped copy, readable by all") << true;
    }
    void configFileIsOwnerOnly()
    {
        QFETCH(bool, shippedCopy);
        TTestEnv env(false);
        const QString path = AppPaths::configFile();
        // Either the seeded copy opened up to group and others, or no file at all, so that the
        // write creates it.
        if (shippedCopy)
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                    QFile::ReadOther));
        else
            QVERIFY(QFile::remove(path));
        QVERIFY(IniWriteString("SqlServer", "Password", "0011"));
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        // Whichever way the file came about, no group or other bit may remain after the write.
        QCOMPARE(int(QFile::permissions(path) & others), 0);
        QVERIFY(QFile::permissions(path) & QFile::ReadOwner);
        QCOMPARE(IniReadString("SqlServer", "Password", ""), QString("0011"));
    }

    void shippedConfigFileArrivesOwnerOnly()
    {
        TTestEnv env(false); // the data folder seeded as at a first start
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(int(QFile::permissions(AppPaths::configFile()) & others), 0);
    }

    void permissionsSurviveAWrite()
    {
        TTestEnv env(false);
        const QString path = AppPaths::configFile();
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(IniWriteString("SqlServer", "Password", "x"));
        // An owner-only file must keep exactly owner read and write once it has been replaced.
        QCOMPARE(int(QFile::permissions(path) & 0x7077), int(QFile::ReadOwner | QFile::WriteOwner));
    }

    // Settings and language files are replaced through a rename; a folder and a
    // file with Chinese names (简体中文.ini is written on every custom text) must
    // work as ASCII ones do, and leave no temporary file behind.
    void filesWithChineseNamesAreReplaced()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A folder name with a space and Chinese characters.
        const QString folder = dir.filePath("数据 目录");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/简体中文.ini";
        QString error;
        QVERIFY2(ReplaceFileContents(path, "[A]\nx=1\n", &error), qPrintable(error));
        QVERIFY2(ReplaceFileContents(path, "[A]\nx=2\n", &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[A]\nx=2\n"));
        // Hidden files are listed too, so a leftover temporary file, hidden or not, would show
        // next to the target.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"简体中文.ini"});
        // A missing parent folder makes the call fail and fills the error.
        QVERIFY(!ReplaceFileContents(folder + "/没有/x.ini", "x", &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
