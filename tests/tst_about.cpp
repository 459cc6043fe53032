/*
 * Tests the about window, opened through the main window's help action, and its three ways of
 * closing. Each test builds a fresh TTestEnv and registers the program's windows after init has
 * cleared the registry, so a window kept by an earlier test is never reused.
 */
#include "TestEnv.h"

#include "app/ufrmMain.h"
#include "config/AppPaths.h"
#include "users/CurrentUser.h"
#include "users/ufrmAbout.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// The version shown is the build's own (the project's version line), and the
// data folder shown is the one in use.
class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { ClearWindowRegistry(); }

    void helpMenuShowsVersionAndDataFolder()
    {
        TTestEnv env;
        QVERIFY(SetCurrentUser({"admin", "admin", QStringLiteral("管理员")}));
        RegisterProgramWindows();
        TfrmMain main;
        QCOMPARE(main.windowTitle(), QStringLiteral("Tavrin"));
        QAction *about = main.findChild<QAction *>(QStringLiteral("mniAbout"));
        QVERIFY(about);
        QCOMPARE(about->text(), QStringLiteral("关于"));
        // The action should show the window through the registry, so ExistingWindowOf finds it
        // without creating one.
        about->trigger();
        auto *window = ExistingWindowOf<TfrmAbout>();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("关于"));
        QCOMPARE(window->lblVersion->text(), QStringLiteral("V" TAVRIN_PROJECT_VERSION));
        // Native separators are undone so the comparison also holds on Windows.
        QCOMPARE(QDir::fromNativeSeparators(window->lblDataDir->text()),
                 env.home() + QStringLiteral("/Data"));
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void enterEscapeAndOkClose_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("确定") << "button";
    }
    void enterEscapeAndOkClose()
    {
        QFETCH(QString, how);
        TTestEnv env;
        RegisterProgramWindows();
        auto *window = ShowWindowOf<TfrmAbout>(nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (how == QStringLiteral("button"))
            QTest::mouseClick(window->btnOK, Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                            how == QStringLiteral("Enter") ? Qt::Key_Return : Qt::Key_Escape);
        // A closed window is hidden and kept, not deleted, so the pointer is still valid here.
        QVERIFY(!window->isVisible());
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
