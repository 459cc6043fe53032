#include "ReadOnlyFile.h"
#include "TestEnv.h"

#include "config/IniHelper.h"
#include "config/LanguageHelper.h"
#include "maintenance/ufrmTranslate.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// The current language: a small file with one changed text, one unchanged,
// one whose custom text holds "=" and one with a line break.
void useFixtureLanguage()
{
    QFile f(LanguageFile("Fixture"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Translations]\n统计=Statistics\n保存=保存\n公式=a=b=c\n两行\\n文字=Two\\nlines\n");
    f.close();
    QVERIFY(IniWriteString("Main", "CurrentLanguage", "Fixture"));
}

QString fileValue(const QString &key)
{
    return TIniFile(LanguageFile("Fixture")).value("Translations", key).value_or("(none)");
}

QString cell(QTableView *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// "r" where the row's two text columns are red, "-" where not.
QString redRows(QTableView *grid)
{
    QString marks;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        const QVariant key = grid->model()->index(r, 1).data(Qt::ForegroundRole);
        const QVariant value = grid->model()->index(r, 2).data(Qt::ForegroundRole);
        if (key != value)
            return QStringLiteral("columns differ in row %1").arg(r);
        marks += key.value<QColor>() == QColor(Qt::red) ? 'r' : '-';
    }
    return marks;
}

QPoint cellCentre(QTableView *grid, int row, int column)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

// A double click as the mouse makes it: a click, then the second press.
void doubleClickCell(QTableView *grid, int row, int column)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, column));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, column));
}

void showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Enters the custom text of the row (the edit opens at once), types, presses
// Enter. A click on a cell whose edit is open would land in the edit.
void typeCustomText(QTableView *grid, int row, const QString &text)
{
    const bool open = grid->currentIndex() == grid->model()->index(row, 2) &&
                      qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!open)
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, row, 2));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY2(editor, "no edit opened in the custom text");
    editor->selectAll();
    editor->insert(text); // as an input method types

    QTest::keyClick(editor, Qt::Key_Return);
}

} // namespace

class TestTranslate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listsTheCurrentLanguage()
    {
        TTestEnv env(false);
        useFixtureLanguage();
        TfrmTranslate w;
        QCOMPARE(w.sg->model()->rowCount(), 4);
        QStringList rows;
        for (int r = 0; r < 4; ++r)
            rows << cell(w.sg, r, 0) + '|' + cell(w.sg, r, 1) + '|' + cell(w.sg, r, 2);
        QCOMPARE(rows, (QStringList{"1|统计|Statistics", "2|保存|保存", "3|公式|a=b=c",
                                    "4|两行\\n文字|Two\\nlines"}));
        QCOMPARE(redRows(w.sg), QString("r-rr"));
        QVERIFY(!(w.sg->model()->flags(w.sg->model()->index(0, 1)) & Qt::ItemIsEditable));

        QVERIFY(IniWriteString("Main", "CurrentLanguage", "Missing"));
        w.btnRefresh->click();
        QCOMPARE(w.sg->model()->rowCount(), 0);
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void editIsWrittenAtOnce()
    {
        TTestEnv env(false);
        useFixtureLanguage();
        TfrmTranslate w;
        showActive(&w);
        typeCustomText(w.sg, 1, "Save");
        QCOMPARE(fileValue("保存"), QString("Save"));
        QCOMPARE(redRows(w.sg), QString("rrrr"));
        // Enter went on to the next row's custom text.
        QCOMPARE(w.sg->currentIndex(), w.sg->model()->index(2, 2));

        typeCustomText(w.sg, 2, "x = y");
        QCOMPARE(fileValue("公式"), QString("x = y"));
        QCOMPARE(cell(w.sg, 2, 2), QString("x = y"));

        typeCustomText(w.sg, 0, "统计");
        QCOMPARE(fileValue("统计"), QString("统计"));
        QCOMPARE(redRows(w.sg), QString("-rrr"));
        QCOMPARE(TTranslator("Fixture").translate("保存"), QString("Save"));
        QVERIFY(env.prompts.shown.isEmpty());
    }

    void doubleClickRestoresTheDefault_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("after");
        QTest::newRow("number") << 0 << "统计";
        QTest::newRow("default text") << 1 << "统计";
        QTest::newRow("custom text") << 2 << "Statistics";
    }
    void doubleClickRestoresTheDefault()
    {
        QFETCH(int, column);
        QFETCH(QString, after);
        TTestEnv env(false);
        useFixtureLanguage();
        TfrmTranslate w;
        showActive(&w);
        doubleClickCell(w.sg, 0, column);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // leaves an open edit unchanged
        QCOMPARE(fileValue("统计"), after);
        QCOMPARE(cell(w.sg, 0, 2), after);
        QCOMPARE(redRows(w.sg).left(1), QString(after == "统计" ? "-" : "r"));
    }

    // The keyboard's way to the same: the restore action of the grid.
    void restoreFromTheKeyboardKeepsNoOpenEdit()
    {
        TTestEnv env(false);
        useFixtureLanguage();
        TfrmTranslate w;
        showActive(&w);
        QTest::mouseClick(w.sg->viewport(), Qt::LeftButton, {}, cellCentre(w.sg, 3, 2));
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit *>(editor));
        QTest::keyClicks(editor, " more");
        QTest::keyClick(editor, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(fileValue("两行\\n文字"), QString("两行\\n文字"));
        QCOMPARE(cell(w.sg, 3, 2), QString("两行\\n文字"));
        QCOMPARE(redRows(w.sg), QString("r-r-"));
    }

    // The write fails on a read-only file: the user is told which file, and the
    // grid shows what the file still holds.
    void readOnlyFileIsSaid()
    {
        TTestEnv env(false);
        useFixtureLanguage();
        TfrmTranslate w;
        showActive(&w);
        {
            TReadOnlyFile readOnly(LanguageFile("Fixture"));
            typeCustomText(w.sg, 0, "Stats");
            QCOMPARE(env.prompts.shown.size(), 1);
            QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Error);
            QVERIFY2(env.prompts.shown[0].text.contains("Fixture.ini"),
                     qPrintable(env.prompts.shown[0].text));
            QCOMPARE(cell(w.sg, 0, 2), QString("Statistics"));

            env.prompts.clear();
            doubleClickCell(w.sg, 0, 1);
            QCOMPARE(env.prompts.shown.size(), 1);
            QCOMPARE(cell(w.sg, 0, 2), QString("Statistics"));
        }
        QCOMPARE(fileValue("统计"), QString("Statistics"));
    }
};

QTEST_MAIN(TestTranslate)
#include "tst_translate.moc"
