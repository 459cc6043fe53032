/*
 * Tests the language helpers: the sorted list of languages, reading and writing translations, and
 * translating text through TTranslator. Files are written with writeLanguage into
 * LanguageFile(name) inside a TTestEnv(false). The settings key Main/CurrentLanguage picks the
 * file that GetTranslationKeys, GetTranslationValues and WriteTranslation use, so tests switch it
 * with IniWriteString before checking those. TTranslator takes its language by name and reads that
 * file directly.
 */
#include "TestEnv.h"

#include "config/AppPaths.h"
#include "config/IniHelper.h"
#include "config/LanguageHelper.h"

#include <QFile>
#include <QtTest>

class TestLanguage : public QObject
{
    Q_OBJECT

    static void writeLanguage(const QString &name, const QByteArray &content)
    {
        // Truncates, so each call replaces the whole file with the given bytes.
        QFile f(LanguageFile(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private Q_SLOTS:
    void listIsSortedAndHoldsTheShippedLanguages()
    {
        TTestEnv env(false);
        QCOMPARE(GetLanguageList(), (QStringList{"English", "简体中文"}));
        writeLanguage("a.b", "[Translations]\n");
        // A copy with a .txt name must not show up as a language, while a name containing a dot
        // must, sorted between the others.
        QFile::copy(LanguageFile("English"), AppPaths::languageDir() + "/readme.txt");
        QCOMPARE(GetLanguageList(), (QStringList{"English", "a.b", "简体中文"}));
    }

    void keysAndValuesFollowTheSettingsLanguage()
    {
        TTestEnv env(false);
        // Only [Translations] counts: the [Other] entry and the ";" line are skipped, "公式=a=b"
        // splits at the first "=", and "空=" keeps an empty value.
        writeLanguage("English", "[Other]\nx=y\n[Translations]\n统计=Stats\n公式=a=b\n; comment\n空=\n");
        // The current language is still 简体中文: its own file is read, not the one just written.
        QVERIFY(!GetTranslationKeys().contains("公式"));
        QVERIFY(GetTranslationKeys().contains("统计"));
        QVERIFY(!GetTranslationValues().contains("Stats"));
        QVERIFY(IniWriteString("Main", "CurrentLanguage", "English"));
        QCOMPARE(GetTranslationKeys(), (QStringList{"统计", "公式", "空"}));
        QCOMPARE(GetTranslationValues(), (QStringList{"Stats", "a=b", ""}));

        // Writing an existing key changes its value in place; a new key is added at the end of the
        // list.
        QVERIFY(WriteTranslation("Translations", "公式", "c"));
        QVERIFY(WriteTranslation("Translations", "新", "New"));
        QCOMPARE(GetTranslationValues(), (QStringList{"Stats", "c", "", "New"}));
    }

    void missingFileGivesEmptyLists()
    {
        TTestEnv env(false);
        QVERIFY(IniWriteString("Main", "CurrentLanguage", "Nowhere"));
        QVERIFY(GetTranslationKeys().isEmpty());
        QVERIFY(GetTranslationValues().isEmpty());
        // With no file, the translation is just the input with its blanks trimmed.
        QCOMPARE(TTranslator("Nowhere").translate("  统计 "), QString("统计"));
    }

    void translate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("entry") << "统计"
                               << "Statistics";
        // Blank and empty values fall back to the source text; "ok" finds the key "OK" because
        // ASCII keys ignore case.
        QTest::newRow("blank value keeps text") << "保存"
                                                << "保存";
        QTest::newRow("empty value keeps text") << "删除"
                                                << "删除";
        QTest::newRow("surrounding blanks removed") << "  无条目  "
                                                    << "无条目";
        QTest::newRow("value with =") << "公式"
                                      << "a=b";
        QTest::newRow("value trimmed") << "新增"
                                       << "Add";
        QTest::newRow("ascii keys ignore case") << "ok"
                                                << "Fine";
    }
    void translate()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        TTestEnv env(false);
        writeLanguage("English",
                      "[Translations]\n统计=Statistics\n保存=   \n删除=\n公式=a=b\n新增=  Add  \nOK=Fine\n");
        QCOMPARE(TTranslator("English").translate(text), shown);
    }

    // A language file saved in GBK by a Chinese Windows editor reads as written,
    // and a custom text written into it keeps the other lines' bytes.
    void gbkFile()
    {
        TTestEnv env(false);
        const QByteArray before = QByteArray("[Translations]\r\n\xCD\xB3\xBC\xC6=\xCD\xB3\xBC\xC6"
                                             "\xB1\xA8\xB1\xED\r\n\xB1\xA3\xB4\xE6=\xB4\xE6\xC5\xCC\r\n");
        // The bytes are written raw, with CRLF line ends, to check that they are read in that
        // encoding.
        writeLanguage("GBK", before);
        QCOMPARE(TTranslator("GBK").translate("统计"), QString("统计报表"));
        QCOMPARE(TTranslator("GBK").translate("保存"), QString("存盘"));

        QVERIFY(IniWriteString("Main", "CurrentLanguage", "GBK"));
        QVERIFY(WriteTranslation("Translations", "保存", "储存"));
        QFile f(LanguageFile("GBK"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte for byte: only the rewritten value's bytes differ, and the other line and
        // the CRLF line ends are kept.
        QCOMPARE(f.readAll(), QByteArray("[Translations]\r\n\xCD\xB3\xBC\xC6=\xCD\xB3\xBC\xC6"
                                         "\xB1\xA8\xB1\xED\r\n\xB1\xA3\xB4\xE6=\xB4\xA2\xB4\xE6\r\n"));
        QCOMPARE(GetTranslationValues(), (QStringList{"统计报表", "储存"}));
    }

    // A file far larger than any language file is not read, and not written over.
    void oversizedFileIsLeftAlone()
    {
        TTestEnv env(false);
        // kMaxBytes filler plus the header makes the file larger than the limit.
        const QByteArray content = "[Translations]\n统计=Stats\n" + QByteArray(TIniFile::kMaxBytes, ';');
        writeLanguage("Huge", content);
        // No problem is reported while another language is current, so the size check applies to
        // the current language's file.
        QVERIFY(LanguageFileProblem().isEmpty());
        QVERIFY(IniWriteString("Main", "CurrentLanguage", "Huge"));
        QVERIFY2(LanguageFileProblem().contains("Huge.ini") && LanguageFileProblem().contains("太大"),
                 qPrintable(LanguageFileProblem()));
        QCOMPARE(TTranslator("Huge").translate(" 统计 "), QString("统计"));
        QVERIFY(GetTranslationKeys().isEmpty());
        // The write is refused and the file content below is unchanged.
        QVERIFY(!WriteTranslation("Translations", "统计", "New"));
        QFile f(LanguageFile("Huge"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        QString error;
        TIniText text;
        // Reading directly reports Failed, with an error that names the byte limit.
        QCOMPARE(TIniFile(LanguageFile("Huge")).read(text, &error), TIniFile::ReadState::Failed);
        QVERIFY2(error.contains("太大") && error.contains(QString::number(TIniFile::kMaxBytes)),
                 qPrintable(error));
    }
};

// Needs no widgets, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
