#include "TestEnv.h"

#include "app/ufrmMain.h"
#include "users/CurrentUser.h"
#include "users/ufrmLogin.h"
#include "widgets/Accessibility.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/WindowRegistry.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// What a screen reader announces for the widget.
QString spokenName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

QString describe(const QWidget *w)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

bool shown(const QWidget *w, const QWidget *window)
{
    return !w->isWindow() && w->isVisibleTo(window) && !InsideCompoundWidget(w, window);
}

// Whether a screen reader can tell what the field is for: a name of its own, a
// caption among its siblings (where readers look for one), or its group's title.
bool labelled(QWidget *field)
{
    if (!field->accessibleName().trimmed().isEmpty())
        return true;
    QWidget *parent = field->parentWidget();
    if (auto *group = qobject_cast<QGroupBox *>(parent); group && !group->title().trimmed().isEmpty())
        return true;
    for (QLabel *label : parent->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (label->buddy() == field && !label->text().trimmed().isEmpty())
            return true;
    return false;
}

// What is wrong with the window for a screen reader: fields nobody names,
// buttons and pictures without a name.
QStringList unnamed(QWidget *window)
{
    QStringList problems;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!shown(w, window))
            continue;
        auto *label = qobject_cast<QLabel *>(w);
        const bool picture = label && label->text().isEmpty() && !label->pixmap().isNull();
        if (IsFieldWidget(w) && !labelled(w))
            problems << QStringLiteral("field without a label: ") + describe(w);
        else if ((qobject_cast<QAbstractButton *>(w) || picture) && spokenName(w).isEmpty())
            problems << QStringLiteral("no name: ") + describe(w);
    }
    return problems;
}

// The stops of Tab, in the order Tab visits them.
QList<QWidget *> tabChain(QWidget *window)
{
    QList<QWidget *> chain;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && shown(w, window) &&
            !chain.contains(w))
            chain << w;
    return chain;
}

QRect rectIn(const QWidget *w, const QWidget *window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// Pairs of neighbours that Tab visits against what the eye reads: among the
// widgets of one container, one right below another in its column, or right of
// another in its row, must come after it.
QStringList outOfOrder(QWidget *window)
{
    const QList<QWidget *> chain = tabChain(window);
    QStringList problems;
    for (int i = 0; i < chain.size(); ++i) {
        for (int j = i + 1; j < chain.size(); ++j) {
            QWidget *early = chain[i];
            QWidget *late = chain[j];
            if (early->parentWidget() != late->parentWidget() || KeepsOwnTabOrder(early->parentWidget()))
                continue;
            const QRect a = rectIn(early, window);
            const QRect b = rectIn(late, window);
            const bool sameColumn = a.left() < b.right() && b.left() < a.right();
            const bool sameRow = a.top() < b.bottom() && b.top() < a.bottom();
            if ((sameColumn && a.top() >= b.bottom()) || (sameRow && a.left() >= b.right()))
                problems << QStringLiteral("%1 before %2").arg(describe(early), describe(late));
        }
    }
    return problems;
}

// A laid-out fixture window, shown the way the program's windows are.
struct TFixture
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QGridLayout *grid = new QGridLayout(window.get());

    template <typename T>
    T *add(const QString &name, int row, int column, int rowSpan = 1, int columnSpan = 1)
    {
        auto *w = new T(window.get());
        w->setObjectName(name);
        grid->addWidget(w, row, column, rowSpan, columnSpan);
        return w;
    }
    QLabel *label(const QString &text, int row, int column)
    {
        auto *l =
            add<QLabel>(QStringLiteral("lbl") + QString::number(row) + QString::number(column), row, column);
        l->setText(text);
        return l;
    }
    void show()
    {
        ApplyLanguage(window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
    }
    QStringList chainNames() const
    {
        QStringList names;
        for (QWidget *w : tabChain(window.get()))
            names << w->objectName();
        return names;
    }
};

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Set once for the run, as a login does.
        SetCurrentUser({"admin", "admin", QStringLiteral("管理员")});
    }
    void init() { ClearWindowRegistry(); }

    // Every window of the program, as the menu opens it: each field is named
    // by its label, each button and picture has a name, Tab follows the eye.
    void everyWindowIsReadable_data()
    {
        QTest::addColumn<QString>("className");
        RegisterProgramWindows();
        for (const QString &name : RegisteredWindowClasses())
            QTest::newRow(qPrintable(name)) << name;
        ClearWindowRegistry();
        QTest::newRow("TfrmMain, editor") << QStringLiteral("TfrmMain");
        QTest::newRow("TfrmMain, note list") << QStringLiteral("TfrmMain/1");
        QTest::newRow("TfrmLogin") << QStringLiteral("TfrmLogin");
    }
    void everyWindowIsReadable()
    {
        QFETCH(QString, className);
        TTestEnv env;
        RegisterProgramWindows();
        std::unique_ptr<QWidget> owned;
        QWidget *window = nullptr;
        if (className.startsWith(QStringLiteral("TfrmMain"))) {
            auto *main = new TfrmMain;
            owned.reset(main);
            main->show();
            if (className.endsWith(QStringLiteral("/1")))
                main->pgc1->setCurrentIndex(1);
            window = main;
        } else if (className == QStringLiteral("TfrmLogin")) {
            owned = std::make_unique<TfrmLogin>();
            owned->show();
            window = owned.get();
        } else {
            window = ShowWindowNamed(className, nullptr);
        }
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents(); // a page shown later is arranged once it is laid out
        const QStringList names = unnamed(window);
        QVERIFY2(names.isEmpty(), qPrintable(names.join('\n')));
        for (QWidget *w : window->findChildren<QWidget *>())
            if (KeepsOwnTabOrder(w) && w->isVisibleTo(window))
                qInfo("%s orders Tab itself", qPrintable(describe(w)));
        const QStringList order = outOfOrder(window);
        QVERIFY2(order.isEmpty(), qPrintable(order.join('\n')));
    }

    // Which field a caption names: the one to its right on its row, else the
    // one right below it; never a button, another label or a field far away.
    void captionsBecomeBuddies_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("expected"); // the buddy's object name, or empty
        // Layout codes: E edit, C combo box, B button, L label; row-major, "|" ends a row.
        QTest::newRow("edit to the right") << "*E"
                                           << "w01";
        QTest::newRow("combo box to the right") << "*C"
                                                << "w01";
        QTest::newRow("edit below") << "*|E"
                                    << "w10";
        QTest::newRow("captions over their fields") << "*L|EE"
                                                    << "w10";
        QTest::newRow("a button to the right, nothing below") << "*B"
                                                              << "";
        QTest::newRow("a button to the right, an edit below") << "*B|E"
                                                              << "w10";
        QTest::newRow("another label to the right") << "*L"
                                                    << "";
        QTest::newRow("edit below a button") << "*B|.E"
                                             << "";
    }
    void captionsBecomeBuddies()
    {
        QFETCH(QString, layout);
        QFETCH(QString, expected);
        TFixture f;
        QLabel *caption = nullptr;
        const QStringList rows = layout.split('|');
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                const QString name = QStringLiteral("w%1%2").arg(r).arg(c);
                switch (rows[r][c].toLatin1()) {
                case '*':
                    caption = f.add<QLabel>(name, r, c);
                    caption->setText(QStringLiteral("客户名称"));
                    break;
                case 'E':
                    f.add<QLineEdit>(name, r, c);
                    break;
                case 'C':
                    f.add<QComboBox>(name, r, c)->setEditable(true);
                    break;
                case 'B':
                    f.add<QPushButton>(name, r, c)->setText(QStringLiteral("刷新"));
                    break;
                case 'L':
                    f.add<QLabel>(name, r, c)->setText(QStringLiteral("单价"));
                    break;
                default:
                    break;
                }
            }
        }
        f.show();
        QCOMPARE(caption->buddy() ? caption->buddy()->objectName() : QString(), expected);
        if (!expected.isEmpty())
            QCOMPARE(spokenName(caption->buddy()), QStringLiteral("客户名称"));
    }

    // Texts that are not captions stay alone; a buddy the window chose stays.
    void notesAndChosenBuddiesStay()
    {
        TFixture f;
        QLabel *note = f.label(QStringLiteral("1、按模板格式整理数据\n2、然后点击导入按钮"), 0, 0);
        auto *edit = f.add<QLineEdit>(QStringLiteral("edtA"), 0, 1);
        QLabel *chosen = f.label(QStringLiteral("电话"), 1, 0);
        auto *phone = f.add<QLineEdit>(QStringLiteral("edtPhone"), 2, 0);
        auto *other = f.add<QLineEdit>(QStringLiteral("edtOther"), 1, 1);
        chosen->setBuddy(phone);
        f.show();
        QVERIFY(!note->buddy());
        QVERIFY(!spokenName(edit).contains(QStringLiteral("模板")));
        QCOMPARE(chosen->buddy(), phone);
        QCOMPARE(spokenName(phone), QStringLiteral("电话"));
        QVERIFY(spokenName(other) != QStringLiteral("电话"));
    }

    // A caption in one container naming a field in another: the buddy alone is
    // not found by a screen reader, so the field carries the caption as its name,
    // and follows it when the language changes; a name the window gave stays.
    void namesAcrossContainersFollowTheCaption()
    {
        QWidget window;
        auto *left = new QWidget(&window);
        auto *right = new QWidget(&window);
        auto *caption = new QLabel(QStringLiteral("送货地址："), left);
        auto *address = new QLineEdit(right);
        (new QVBoxLayout(left))->addWidget(caption);
        (new QVBoxLayout(right))->addWidget(address);
        auto *row = new QHBoxLayout(&window);
        row->addWidget(left);
        row->addWidget(right, 1);
        ApplyLanguage(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(caption->buddy(), address);
        QCOMPARE(spokenName(address), QStringLiteral("送货地址"));
        caption->setText(QStringLiteral("Address:"));
        ApplyLanguage(&window);
        QCOMPARE(spokenName(address), QStringLiteral("Address"));

        address->setAccessibleName(QStringLiteral("收货地址"));
        caption->setText(QStringLiteral("送货地址"));
        ApplyLanguage(&window);
        QCOMPARE(spokenName(address), QStringLiteral("收货地址"));
    }

    // A button or picture without a text: its tool tip, else its object name.
    void buttonsAndPicturesGetNames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "button"
                              << "新增"
                              << ""
                              << "btnOnlyAdd"
                              << "新增";
        QTest::newRow("accelerator in the text") << "button"
                                                 << "&Save"
                                                 << ""
                                                 << "btnSave"
                                                 << "Save";
        QTest::newRow("tool tip") << "tool"
                                  << ""
                                  << "刷新"
                                  << "imgRefreshCustomer"
                                  << "刷新";
        QTest::newRow("object name") << "tool"
                                     << ""
                                     << ""
                                     << "imgRefreshCustomer"
                                     << "Refresh customer";
        QTest::newRow("picture, tool tip") << "picture"
                                           << ""
                                           << "登录"
                                           << "imgLogin"
                                           << "登录";
        QTest::newRow("picture, object name") << "picture"
                                              << ""
                                              << ""
                                              << "imgExit"
                                              << "Exit";
    }
    void buttonsAndPicturesGetNames()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(QString, objectName);
        QFETCH(QString, expected);
        TFixture f;
        QWidget *w = nullptr;
        if (kind == QStringLiteral("picture")) {
            auto *label = f.add<QLabel>(objectName, 0, 0);
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::red);
            label->setPixmap(pixmap);
            w = label;
        } else {
            auto *button = kind == QStringLiteral("tool")
                               ? static_cast<QAbstractButton *>(f.add<QToolButton>(objectName, 0, 0))
                               : f.add<QPushButton>(objectName, 0, 0);
            button->setText(text);
            w = button;
        }
        w->setToolTip(toolTip);
        f.show();
        QCOMPARE(spokenName(w), expected);
    }

    // Tab follows the rows, left to right; a column beside a tall grid is read
    // as a column; hidden widgets are skipped and a page shown later is put in
    // order when it appears.
    void tabFollowsTheEye_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("expected");
        // Cells: a letter names a line edit, "G" a grid two rows tall, "." nothing.
        QTest::newRow("two rows of two") << "ba|dc" << QStringList{"b", "a", "d", "c"};
        QTest::newRow("one column") << "c|b|a" << QStringList{"c", "b", "a"};
        QTest::newRow("a column beside a tall grid") << "bG|a." << QStringList{"b", "a", "G"};
        QTest::newRow("a grid left of a column") << "Gb|.a" << QStringList{"G", "b", "a"};
        QTest::newRow("a gap in the first row") << ".a|cb" << QStringList{"a", "c", "b"};
    }
    void tabFollowsTheEye()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, expected);
        TFixture f;
        // Made in reverse, so the order of creation is no help.
        const QStringList rows = layout.split('|');
        for (int r = rows.size() - 1; r >= 0; --r) {
            for (int c = rows[r].size() - 1; c >= 0; --c) {
                const QChar cell = rows[r][c];
                if (cell == 'G')
                    f.add<QTableWidget>(QStringLiteral("G"), r, c, 2, 1);
                else if (cell != '.')
                    f.add<QLineEdit>(QString(cell), r, c);
            }
        }
        f.show();
        QCOMPARE(f.chainNames(), expected);
    }

    void pagesAndHiddenWidgets()
    {
        TFixture f;
        auto *tabs = f.add<QTabWidget>(QStringLiteral("tabs"), 0, 0);
        auto *first = new QWidget;
        auto *second = new QWidget;
        auto *firstRow = new QHBoxLayout(first);
        auto *secondColumn = new QVBoxLayout(second);
        QLineEdit *hidden = nullptr;
        for (const QString &name :
             {QStringLiteral("p1b"), QStringLiteral("p1hidden"), QStringLiteral("p1a")}) {
            auto *edit = new QLineEdit(first);
            edit->setObjectName(name);
            firstRow->insertWidget(0, edit);
            if (name == QStringLiteral("p1hidden"))
                hidden = edit;
        }
        for (const QString &name : {QStringLiteral("p2b"), QStringLiteral("p2a")}) {
            auto *edit = new QLineEdit(second);
            edit->setObjectName(name);
            secondColumn->insertWidget(0, edit);
        }
        tabs->addTab(first, QStringLiteral("一"));
        tabs->addTab(second, QStringLiteral("二"));
        hidden->hide();
        f.show();
        QCOMPARE(f.chainNames(), (QStringList{"qt_tabwidget_tabbar", "p1a", "p1b"}));
        tabs->setCurrentIndex(1);
        QTRY_COMPARE(f.chainNames(), (QStringList{"qt_tabwidget_tabbar", "p2a", "p2b"}));
    }

    // A container that orders its own stops keeps them.
    void keepTabOrderIsKept()
    {
        TFixture f;
        auto *box = f.add<QWidget>(QStringLiteral("box"), 0, 1);
        auto *row = new QHBoxLayout(box);
        QList<QLineEdit *> edits;
        for (const QString &name : {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}) {
            auto *edit = new QLineEdit(box);
            edit->setObjectName(name);
            row->addWidget(edit);
            edits << edit;
        }
        f.add<QLineEdit>(QStringLiteral("first"), 0, 0);
        QWidget::setTabOrder(edits[2], edits[0]);
        QWidget::setTabOrder(edits[0], edits[1]);
        box->setProperty("keepTabOrder", true);
        f.show();
        QCOMPARE(f.chainNames(), (QStringList{"first", "z", "x", "y"}));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
