#include "TestEnv.h"

#include "app/ufrmMain.h"
#include "config/IniHelper.h"
#include "config/LanguageHelper.h"
#include "users/CurrentUser.h"
#include "users/ufrmLogin.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/StatusLabel.h"
#include "widgets/WidgetPrompts.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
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

// The shipped English file becomes the language of the windows made from now on.
void useEnglish()
{
    QVERIFY(
        IniWriteString(QStringLiteral("Main"), QStringLiteral("CurrentLanguage"), QStringLiteral("English")));
    SetCurrentLanguageName(QStringLiteral("English"));
}

} // namespace

class TestLanguageCoverage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        ClearCurrentUser();
        SetCurrentLanguageName(QStringLiteral("简体中文"));
    }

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

    // In English the texts the main window puts together while it runs are
    // English too; the list filter is still kept by its place.
    void englishMainWindowTexts()
    {
        TTestEnv env;
        useEnglish();
        QVERIFY(SetCurrentUser({"admin", "admin", QStringLiteral("管理员")}));
        TfrmMain main;
        main.show();
        QCOMPARE(main.pgc1->tabText(1), QString("[ Delivery notes: 0 ]"));
        QCOMPARE(main.findChild<QLabel *>("stat1Panel0")->text(), QString("User: admin [ Administrator ]"));
        QVERIFY(main.findChild<QLabel *>("stat1Panel1")->text().startsWith("Program folder: "));

        auto *filter = main.findChild<QComboBox *>("cbbListFilter");
        QStringList items;
        for (int i = 0; i < filter->count(); ++i)
            items << filter->itemText(i);
        QCOMPARE(items, (QStringList{"All notes", "Today's notes", "This month's notes"}));
        filter->setCurrentIndex(2);
        QCOMPARE(IniReadInteger("Main", "DeliveryListFilter", -1), 2);
        QCOMPARE(main.pgc1->tabText(1), QString("[ Delivery notes: 0 ]"));
    }

    // A custom caption that leaves out the count is not used: the count is never lost.
    void tabCaptionWithoutCountKeepsTheDefault()
    {
        TTestEnv env;
        useEnglish();
        QVERIFY(WriteTranslation("Translations", "【送货单记录：%1】", "Notes"));
        TfrmMain main;
        main.show();
        QCOMPARE(main.pgc1->tabText(1), QString("【送货单记录：0】"));
    }

    void englishBaseDataMessages_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("idle");
        QTest::addColumn<QString>("afterAdd"); // the status after Add with every box empty
        QTest::addColumn<QString>("count");
        QTest::newRow("name list") << "TfrmProductUnit"
                                   << "Note"
                                   << "Note: Enter a name!"
                                   << "Records: 0";
        QTest::newRow("customers") << "TfrmCustomer"
                                   << "Note:"
                                   << "Note: Added!"
                                   << "Customers: 1";
        QTest::newRow("products") << "TfrmProduct"
                                  << "Note"
                                  << "Note: Enter a name!"
                                  << "Products: 0";
    }
    void englishBaseDataMessages()
    {
        QFETCH(QString, className);
        QFETCH(QString, idle);
        QFETCH(QString, afterAdd);
        QFETCH(QString, count);
        TTestEnv env;
        useEnglish();
        QVERIFY(SetCurrentUser({"admin", "admin", QStringLiteral("管理员")}));
        RegisterProgramWindows();
        std::unique_ptr<QWidget> window(WindowNamed(className, nullptr));
        window->show();
        auto *status = window->findChild<TStatusLabel *>("lblMsg");
        QCOMPARE(status->text(), QString("Note"));
        window->findChild<QPushButton *>("btnAdd")->click();
        QCOMPARE(status->text(), afterAdd);
        QCOMPARE(window->findChild<QGroupBox *>("gbList")->title(), count);
        for (int i = 0; i < 5; ++i)
            status->tick();
        QCOMPARE(status->text(), idle);
    }

    void englishMessageBoxes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("done") << int(TMsgKind::Done) << "Done" << QStringList{"OK"};
        QTest::newRow("error") << int(TMsgKind::Error) << "Error" << QStringList{"OK"};
        QTest::newRow("hint") << int(TMsgKind::Hint) << "Note" << QStringList{"OK"};
        QTest::newRow("confirm") << int(TMsgKind::Confirm) << "Confirm" << QStringList{"Yes", "No"};
    }
    void englishMessageBoxes()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QStringList, buttons);
        TTestEnv env;
        useEnglish();
        TWidgetPrompts boxes;
        InstallPromptHandler(&boxes);
        QString shownCaption;
        QStringList shownButtons;
        // Looks at the box once it is open, then closes it with Esc.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shownCaption = box->windowTitle();
            for (QAbstractButton *button : box->buttons())
                shownButtons << button->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        bool yes = false;
        switch (TMsgKind(kind)) {
        case TMsgKind::Done:
            MsgDone("x");
            break;
        case TMsgKind::Error:
            MsgError("x");
            break;
        case TMsgKind::Hint:
            MsgHint("x");
            break;
        default:
            yes = MsgConfirm("x");
            break;
        }
        InstallPromptHandler(&env.prompts);
        QCOMPARE(shownCaption, caption);
        shownButtons.sort();
        buttons.sort();
        QCOMPARE(shownButtons, buttons);
        QVERIFY(!yes); // Esc answers No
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
