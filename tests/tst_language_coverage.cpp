#include "TestEnv.h"

#include "app/ufrmMain.h"
#include "config/IniHelper.h"
#include "config/LanguageHelper.h"
#include "users/CurrentUser.h"
#include "users/ufrmLogin.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QtTest>

#include <memory>

namespace {

// The keys of the [Translations] section of a shipped language file, in file order.
QStringList keysOf(const QString &language)
{
    QStringList keys;
    for (const auto &entry : TIniFile(LanguageFile(language)).entries(QStringLiteral("Translations")))
        keys << entry.first;
    return keys;
}

bool hasLetters(const QString &text)
{
    for (QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// Every text the language files are asked for while the windows are made,
// translated again as they stand, and shown: as each would be looked up.
class TTextCollector
{
public:
    TTextCollector()
    {
        SetTextListener([this](const QString &text) {
            const QString key = LanguageKey(text);
            if (hasLetters(key) && !m_texts.contains(key))
                m_texts << key;
        });
    }
    ~TTextCollector() { SetTextListener({}); }

    void visit(QWidget *window)
    {
        ApplyLanguage(window);
        window->show();
        QCoreApplication::processEvents();
        window->hide();
    }

    const QStringList &texts() const { return m_texts; }

private:
    QStringList m_texts;
};

} // namespace

class TestLanguageCoverage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ClearCurrentUser(); }

    // Each text a window shows through the custom texts, in every window of
    // the program, has an entry in both shipped language files.
    void everyWindowTextHasAnEntry()
    {
        TTestEnv env;
        QVERIFY(SetCurrentUser({"admin", "admin", QStringLiteral("管理员")}));
        RegisterProgramWindows();
        TTextCollector collector;
        {
            TfrmLogin login;
            collector.visit(&login);
        }
        TfrmMain main;
        collector.visit(&main);
        for (const QString &className : RegisteredWindowClasses()) {
            std::unique_ptr<QWidget> window(WindowNamed(className, nullptr));
            QVERIFY2(window, qPrintable(className));
            collector.visit(window.get());
        }
        if (qEnvironmentVariableIsSet("TAVRIN_LIST_TEXTS"))
            for (const QString &text : collector.texts())
                qInfo().noquote() << "TEXT" << text;
        // The texts of the windows, not only of the first ones, were heard.
        QVERIFY(collector.texts().contains(QStringLiteral("用户管理")));
        QVERIFY(collector.texts().contains(QStringLiteral("刷新数据")));

        for (const QString &language : {QStringLiteral("English"), QStringLiteral("简体中文")}) {
            const TTranslator file(language);
            QStringList missing;
            for (const QString &text : collector.texts())
                if (!file.contains(text))
                    missing << text;
            for (const QString &text : missing)
                qInfo().noquote() << language + ".ini lacks:" << text;
            QVERIFY2(missing.isEmpty(), qPrintable(language + ".ini lacks the texts listed above"));
        }
    }

    // The default language lists every text the other one translates, each
    // mapped to itself, so its texts can be changed in the custom-text window
    // and it changes nothing by itself.
    void defaultLanguageMapsTheSameTextsToThemselves()
    {
        TTestEnv env(false);
        const QStringList english = keysOf(QStringLiteral("English"));
        QCOMPARE(keysOf(QStringLiteral("简体中文")), english);
        QCOMPARE(QStringList(english).removeDuplicates(), 0);
        const TTranslator chinese(QStringLiteral("简体中文"));
        const TTranslator translated(QStringLiteral("English"));
        QStringList unchanged;
        for (const QString &key : english) {
            const QString text = QString(key).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            QCOMPARE(chinese.translate(text), text.trimmed());
            if (translated.translate(text) == text.trimmed() && hasLetters(text) &&
                text.front().unicode() > 0x2000)
                unchanged << key;
        }
        QVERIFY2(unchanged.isEmpty(), qPrintable("English.ini leaves in Chinese:\n" + unchanged.join('\n')));
    }
};

QTEST_MAIN(TestLanguageCoverage)
#include "tst_language_coverage.moc"
