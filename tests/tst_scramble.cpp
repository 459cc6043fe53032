#include "TestEnv.h"

#include "config/IniHelper.h"
#include "maintenance/Scramble.h"

#include <QRegularExpression>
#include <QtTest>
#include <algorithm>

namespace {
const QString kKey = QStringLiteral("Tavrin2017Key");
}

class TestScramble : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Worked through the steps by hand; the stored form must stay readable by
    // settings files written before.
    void knownVectors_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("scrambled");
        // 'a' 97: (97+65)%255=162, ^'T'(84)=246=F6; 'b' 98: (98+246)%255=89, ^'a'(97)=56=38;
        // 'c' 99: (99+56)%255=155, ^'v'(118)=237=ED.
        QTest::newRow("abc") << "abc" << 0x41 << "41F638ED";
        // 14 characters: the 14th takes the key's first character again.
        QTest::newRow("key wraps") << "ABCDEFGHIJKLMN" << 255 << "FF15360F210F3BB0C8235AEE5ED275";
        // 中 is beyond the old form: its UTF-8 bytes E4 B8 AD go in behind "U".
        // E4: 228 ^ 'T'(84) = B0; B8: (184+176)%255=105, ^'a' = 08; AD: (173+8)%255=181, ^'v' = C3.
        QTest::newRow("utf-8 form") << "中" << 0 << "U00B008C3";
        QTest::newRow("empty") << "" << 0x0A << "0A";
    }
    void knownVectors()
    {
        QFETCH(QString, plain);
        QFETCH(int, offset);
        QFETCH(QString, scrambled);
        TTestEnv env(false);
        QCOMPARE(EncryptString(plain, kKey, offset), scrambled);
        QCOMPARE(DecryptString(scrambled, kKey), plain);
        QCOMPARE(DecryptString(scrambled.left(1) + scrambled.mid(1).toLower(), kKey), plain);
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QString everyCode;
        for (char16_t c = 1; c <= 254; ++c)
            everyCode += QChar(c);
        QTest::newRow("codes 1 to 254") << everyCode;
        QTest::newRow("ascii password") << "p@ss w0rd!";
        QTest::newRow("one character") << "x";
        QTest::newRow("longer than the key") << "abcdefghijklmnopqrstuvwxyz0123456789";
        // Passwords the old form could not hold come back exactly too.
        QTest::newRow("chinese") << "测试密码";
        QTest::newRow("emoji") << "pw\U0001F511钥匙";
        QTest::newRow("code 255") << QString(QChar(255)) + "x";
        QString wide;
        for (char16_t c = 255; c < 600; ++c)
            wide += QChar(c);
        QTest::newRow("255 and up, longer than 255") << wide;
    }
    void roundTrip()
    {
        QFETCH(QString, plain);
        TTestEnv env(false);
        const QString scrambled = EncryptString(plain, kKey);
        const bool oldForm = std::all_of(plain.begin(), plain.end(),
                                         [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 254; });
        if (oldForm) {
            QCOMPARE(scrambled.size(), 2 + 2 * plain.size());
            QVERIFY(QRegularExpression("^[0-9A-F]+$").match(scrambled).hasMatch());
        } else {
            QCOMPARE(scrambled.size(), 1 + 2 + 2 * plain.toUtf8().size());
            QVERIFY(QRegularExpression("^U[0-9A-F]+$").match(scrambled).hasMatch());
        }
        bool ok = false;
        QCOMPARE(DecryptString(scrambled, kKey, &ok), plain);
        QVERIFY(ok);
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void freshOffsetEveryCall()
    {
        TTestEnv env(false);
        // With 256 possible offsets, a handful of tries all alike means no fresh draw.
        QSet<QString> seen;
        for (int i = 0; i < 8; ++i) {
            const QString s = EncryptString("secret", kKey);
            QCOMPARE(DecryptString(s, kKey), QString("secret"));
            seen.insert(s);
        }
        QVERIFY(seen.size() > 1);
    }

    void lengths()
    {
        TTestEnv env(false);
        QCOMPARE(EncryptString("", kKey).size(), 2);
        QCOMPARE(EncryptString("abc", kKey).size(), 8);
    }

    // A saved empty password, or none saved yet, is simply empty.
    void emptyStoredPassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("nothing stored") << "";
        QTest::newRow("scrambled empty password") << "7F";
    }
    void emptyStoredPassword()
    {
        QFETCH(QString, stored);
        TTestEnv env(false);
        bool ok = false;
        QCOMPARE(DecryptString(stored, kKey, &ok), QString());
        QVERIFY(ok);
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void badStoredText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("too short") << "A";
        QTest::newRow("offset not hex") << "ZZ41";
        QTest::newRow("pair not hex") << "41F6G8";
        QTest::newRow("hand edited") << "secret";
        QTest::newRow("odd length") << "41F638E";
        QTest::newRow("utf-8 form, bytes not utf-8") << "U00B0"; // the lone byte E4
        // A stored text longer than any password scrambles to (a megabyte of hex).
        QTest::newRow("too long") << "41" + QString("F6").repeated(1 << 19);
    }
    void badStoredText()
    {
        QFETCH(QString, stored);
        TTestEnv env(false);
        bool ok = true;
        QCOMPARE(DecryptString(stored, kKey, &ok), QString());
        QVERIFY(!ok);
        QCOMPARE(env.prompts.shown.size(), 1);
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Plain);
        QVERIFY(env.prompts.shown[0].text.startsWith("函数名：DecryptString\r异常类名："));
        QVERIFY(env.prompts.shown[0].text.contains("\r异常信息："));
    }

    void unusableKeyOrOffset()
    {
        TTestEnv env(false);
        QCOMPARE(EncryptString("abc", ""), QString());
        QCOMPARE(EncryptString("abc", "钥匙"), QString());
        QCOMPARE(EncryptString("abc", kKey, 256), QString());
        QCOMPARE(EncryptString("abc", kKey, -1), QString());
        QCOMPARE(EncryptString(QString("a") + QChar(0) + "b", kKey), QString()); // a NUL reaches no server
        QCOMPARE(DecryptString("41F638ED", ""), QString());
        QCOMPARE(env.prompts.shown.size(), 6);
        for (int i = 0; i < 5; ++i)
            QVERIFY(env.prompts.shown[i].text.startsWith("函数名：EncryptString\r"));
        QVERIFY(env.prompts.shown[5].text.startsWith("函数名：DecryptString\r"));
    }

    // Passwords up to the limit scramble and come back; a longer one is refused
    // with the error report instead of filling the settings file.
    void passwordLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the limit") << int(kMaxPasswordLength) << true;
        QTest::newRow("one more") << int(kMaxPasswordLength) + 1 << false;
    }
    void passwordLength()
    {
        QFETCH(int, length);
        QFETCH(bool, accepted);
        TTestEnv env(false);
        const QString password(length, 'p');
        const QString scrambled = EncryptString(password, kKey, 7);
        QCOMPARE(scrambled.isEmpty(), !accepted);
        QCOMPARE(env.prompts.shown.isEmpty(), accepted);
        if (accepted)
            QCOMPARE(DecryptString(scrambled, kKey), password);
        else
            QVERIFY(env.prompts.shown[0].text.contains(QString::number(kMaxPasswordLength)));
    }

    void keyComesFromSettings()
    {
        TTestEnv env(false);
        QCOMPARE(ScrambleKey(), kKey);
        QVERIFY(IniWriteString("SqlServer", "ScrambleKey", ""));
        QCOMPARE(ScrambleKey(), kKey);
        QVERIFY(IniWriteString("SqlServer", "ScrambleKey", "OtherKey"));
        QCOMPARE(ScrambleKey(), QString("OtherKey"));
        const QString s = EncryptString("abc", ScrambleKey(), 0x41);
        QVERIFY(s != "41F638ED");
        QCOMPARE(DecryptString(s, "OtherKey"), QString("abc"));
    }
};

QTEST_MAIN(TestScramble)
#include "tst_scramble.moc"
