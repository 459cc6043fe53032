/*
 * GUI tests for the delivery-note program, driven through a real main window the way a user would
 * drive it. Each test builds a TTestEnv first; its prompts member records every message shown
 * (shown, texts()) and answers confirmations from confirmAnswers, and a confirmation with nothing
 * queued is taken as No. Products, customers and notes are seeded through the store functions,
 * then TShownMain logs a user in and shows TfrmMain. The helpers type keys, click cells or trigger
 * named actions and buttons, and the checks read grid cells, prompt texts, ini values and rows
 * queried back from the database.
 */
#include "ReadOnlyFile.h"
#include "TestEnv.h"
#include "WidgetLookup.h"

#include "app/ufrmMain.h"
#include "basedata/CustomerStore.h"
#include "basedata/NameListStore.h"
#include "config/AppPaths.h"
#include "config/Clock.h"
#include "config/IniHelper.h"
#include "delivery/DeliveryEditorTab.h"
#include "delivery/DeliveryListModel.h"
#include "delivery/DeliveryListTab.h"
#include "delivery/DeliveryNumber.h"
#include "delivery/DeliveryStore.h"
#include "delivery/EditorDraft.h"
#include "delivery/LineGrid.h"
#include "delivery/ProductPickerModel.h"
#include "delivery/ufrmDeliveryNO.h"
#include "store/ADOHelper.h"
#include "users/CurrentUser.h"
#include "widgets/StatusLabel.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

// Types text as keys; characters without a key of their own (Chinese) arrive
// as a key event carrying the text, as from an input method's commit.
void typeText(QWidget *target, const QString &text)
{
    // Characters below 128 have ordinary keys, so QTest can type them; every other character needs
    // the synthetic path below.
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClicks(target, QString(c));
            continue;
        }
        // The key is Qt::Key_unknown and only the event text carries the character, so the widget
        // sees committed text rather than a key code. A press and a matching release are sent for
        // each character.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// QVERIFY inside a void helper fails the running test but returns only from this helper, so the
// caller goes on after a failed insert.
void addProduct(const QString &code, const QString &name, const QString &unit, double price,
                const QString &remark)
{
    // The five values are bound in column order: code, name, unit, price, remark.
    QVERIFY(InsertSql("INSERT INTO tb_Product (Code, Name, Unit, Price, Remark) VALUES (?, ?, ?, ?, ?)",
                      {code, name, unit, price, remark}));
}

// A main window as a user sees it after logging in.
struct TShownMain
{
    // Members are built before this body runs, so TfrmMain is constructed while no user is set
    // (init() has cleared it); the user only exists from here on. The default power is the
    // administrator's.
    explicit TShownMain(const QString &power = "管理员")
    {
        // The user is set before the window is shown, so anything the window works out from the
        // current user on show already sees it.
        SetCurrentUser({"admin", "管理者", power});
        window.show();
        window.activateWindow();
        // Tests that need keyboard focus rely on the window being active; a failed wait fails the
        // test, but the object is still constructed.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // The destructor body runs before the window member is destroyed, so the user is cleared while
    // the window still exists.
    ~TShownMain() { ClearCurrentUser(); }

    TDeliveryEditorTab *editor() { return window.editor; }
    // A control of the editor tab, or of the list tab, by its name.
    template <class T> T *inEditor(const char *name) { return Child<T>(window.editor, name); }
    template <class T> T *inList(const char *name) { return Child<T>(window.list, name); }
    // The editor's line grid; the columns used in these tests are 1 product, 2 unit, 3 quantity, 4
    // price, 5 subtotal, 6 remark.
    QTableWidget *grid() { return inEditor<QTableWidget>("sgAdd"); }
    QString cell(int row, int column) { return grid()->item(row, column)->text(); }

    // Types into a line cell as a user does: the cell editor opens and takes the keys.
    QLineEdit *typeInto(int row, int column, const QString &text)
    {
        // Focus goes to the grid first so the cell editor that opens below takes the keyboard
        // focus.
        grid()->setFocus();
        // setCurrentCell does not reopen an editor on the cell that is already current, so that
        // case asks for the editor explicitly; for any other cell the grid is expected to open its
        // editor when the current cell changes.
        if (grid()->currentRow() == row && grid()->currentColumn() == column)
            grid()->edit(grid()->model()->index(row, column));
        else
            grid()->setCurrentCell(row, column);
        // Whatever holds the focus now is taken as the cell editor; when it is not a QLineEdit (a
        // combo box, or no editor at all) the caller gets nullptr and its QVERIFY fails.
        auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!edit)
            return nullptr;
        // Selecting everything first makes the typed text replace what the cell held instead of
        // adding to it.
        edit->selectAll();
        typeText(edit, text);
        return edit;
    }

    // A key pressed where the keyboard focus is, as a user types; counted.
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go to whichever widget has focus at that moment, so a key that moves the focus
        // sends the next key somewhere else, as it would for a user.
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(k), modifiers);
        // Only keys sent through key() and keys() are counted; typeInto and direct QTest calls
        // leave the count alone.
        ++keystrokes;
    }
    void keys(const QString &text)
    {
        // The focus widget is looked up again for each character because a character such as a
        // code letter can open the picker or move the focus.
        for (QChar c : text) {
            QWidget *target = QApplication::focusWidget();
            QVERIFY(target);
            typeText(target, QString(c));
            ++keystrokes;
        }
    }
    // Lets queued work and deferred deletions run, as the event loop would.
    static void settle()
    {
        // The first pass runs queued slots, whose work may call deleteLater.
        QCoreApplication::processEvents();
        // processEvents does not carry out deferred deletions outside a running event loop, so
        // they are sent here explicitly; a QPointer to a deleted editor reads null afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A second pass runs whatever the deletions and their destroyed signals queued.
        QCoreApplication::processEvents();
    }
    // The picker's and a row's rectangles in the editor tab's coordinates.
    QRect pickerRect() { return inEditor<QTableView>("sgSelectProduct")->geometry(); }
    QRect rowRect(int row)
    {
        // Column 1 stands for the row; visualRect is in viewport coordinates and is mapped into
        // the editor tab so it can be compared with the picker's geometry.
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 1));
        return QRect(grid()->viewport()->mapTo(editor(), cell.topLeft()), cell.size());
    }
    void clickCell(int row, int column)
    {
        const QRect cell = grid()->visualRect(grid()->model()->index(row, column));
        // The click lands on the cell's centre in the viewport, where the table receives mouse
        // input.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The running count of key() and keys() strokes that fiveLineNoteByKeyboard reports.
    int keystrokes = 0;
    // Declared last, so it is built after keystrokes and destroyed before it; its children are
    // reached by object name through the helpers above.
    TfrmMain window;
};

} // namespace

class TestEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test starts with no user set, so a window built by the next TShownMain never sees the
    // user of a previous test.
    void init() { ClearCurrentUser(); }

    // "ab" matches AB1 by its code and X2 by "ab" inside its name, but not Z3. The picker lists
    // the newest product first, so X2 is row 0 and AB1 row 1.
    void pickerFollowsTypingAndTakesAProduct()
    {
        TTestEnv env;
        addProduct("AB1", "螺丝 M6", "个", 0.5, "镀锌");
        addProduct("X2", "xab 垫片", "包", 2, "");
        addProduct("Z3", "螺母", "个", 1, "");
        TShownMain main;
        QVERIFY(main.typeInto(0, 1, "ab"));
        QTableView *picker = main.inEditor<QTableView>("sgSelectProduct");
        TProductPickerModel *model = main.inEditor<TProductPickerModel>("pickerModel");
        QVERIFY(picker->isVisible());
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->textAt(0, 2), QString("xab 垫片")); // newest first
        QCOMPARE(model->textAt(1, 0), QString("2"));
        QCOMPARE(model->textAt(1, 4), QString("0.50"));

        // Setting the current index and emitting clicked mimics a mouse click on AB1's row; taking
        // it fills the line with quantity 1 and price 0.50, giving subtotal and total 0.50, and
        // the remark comes from the product.
        picker->setCurrentIndex(model->index(1, 0));
        emit picker->clicked(model->index(1, 0));
        QVERIFY(!picker->isVisible());
        QCOMPARE(main.cell(0, 1), QString("螺丝 M6"));
        QCOMPARE(main.cell(0, 2), QString("个"));
        QCOMPARE(main.cell(0, 3), QString("1"));
        QCOMPARE(main.cell(0, 4), QString("0.50"));
        QCOMPARE(main.cell(0, 5), QString("0.50"));
        QCOMPARE(main.cell(0, 6), QString("镀锌"));
        QCOMPARE(main.inEditor<QLineEdit>("edtTotalMoney")->text(), QString("0.50"));
        QCOMPARE(main.inEditor<QLineEdit>("edtTotalMoneyBig")->text(), QString("零元伍角零分"));

        // Escape with the picker already hidden must leave it hidden.
        QTest::keyClick(main.grid(), Qt::Key_Escape);
        QVERIFY(!picker->isVisible());
    }

    // The price 0.125 is stored rounded to 0.13, so 3 × 0.13 gives 0.39. Row 1 ends as 1 × 1 =
    // 1.00, so the total is 0.39 + 1.00 = 1.39.
    void amountsAndTotalFollowKeystrokes()
    {
        TTestEnv env;
        TShownMain main;
        QVERIFY(main.typeInto(0, 3, "3"));
        QVERIFY(main.typeInto(0, 4, "0.125"));
        QCOMPARE(main.cell(0, 5), QString("0.39")); // 3 × 0.13: the price as stored
        QVERIFY(main.typeInto(1, 3, "1"));
        // typeInto leaves the editor open, so the "1" typed below extends "-" to "-1" and row 1's
        // subtotal becomes 1 × -1 = -1.00.
        QVERIFY(main.typeInto(1, 4, "-"));
        QCOMPARE(main.cell(1, 5), QString()); // a lone minus is a price being typed
        QTest::keyClicks(QApplication::focusWidget(), "1");
        QCOMPARE(main.cell(1, 5), QString("-1.00"));
        QVERIFY(main.typeInto(1, 4, "1"));
        QCOMPARE(main.inEditor<QLineEdit>("edtTotalMoney")->text(), QString("1.39"));
        QCOMPARE(main.inEditor<QLineEdit>("edtTotalMoneyBig")->text(), QString("壹元叁角玖分"));
        QCOMPARE(main.cell(0, 4), QString("0.13")); // once left, the cell shows what is stored

        // Of "x.5a." only ".5" is taken, so the quantity is 0.5 and 0.5 × 0.13 = 0.065 is shown as
        // 0.07.
        QLineEdit *quantity = main.typeInto(0, 3, "x.5a.");
        QCOMPARE(quantity->text(), QString(".5")); // letters and a second point are not taken
        QCOMPARE(main.cell(0, 5), QString("0.07"));

        QTest::keyClick(main.grid(), Qt::Key_Escape);
        main.grid()->setCurrentCell(0, 1);
        // With row 0 current, the clean-input action empties that line's subtotal and the total
        // falls to row 1's 1.00.
        main.inEditor<QAction>("mnCleanSGInput")->trigger();
        QCOMPARE(main.cell(0, 5), QString());
        QCOMPARE(main.inEditor<QLineEdit>("edtTotalMoney")->text(), QString("1.00"));
    }

    // The director is written to the ini before the window exists; the stored note carries it and
    // the user's real name from TShownMain.
    void enterInAProductCellAddsAndPrints()
    {
        TTestEnv env;
        addProduct("AB1", "螺丝", "个", 0.5, "");
        IniWriteString("Main", "Director", "老王");
        TShownMain main;
        QSignalSpy printed(main.editor(), &TDeliveryEditorTab::printRequested);
        const QString number = main.inEditor<QLineEdit>("edtDeliveryNO")->text();
        main.inEditor<QComboBox>("cbbCustomerName")->setEditText("新客户");
        // Quantity and price are typed before the product, so Enter below is pressed with the
        // picker open over "ab".
        QVERIFY(main.typeInto(0, 3, "2"));
        QVERIFY(main.typeInto(0, 4, "1.5"));
        QLineEdit *product = main.typeInto(0, 1, "ab");
        QVERIFY(main.inEditor<QTableView>("sgSelectProduct")->isVisible());
        // Enter here stores and prints the note in one step: printRequested fires once with the
        // note's number.
        QTest::keyClick(product, Qt::Key_Return);

        QCOMPARE(printed.count(), 1);
        QCOMPARE(printed.first().first().toString(), number);
        const auto note = LoadDeliveryNote(number);
        QVERIFY(note);
        QCOMPARE(note->Lines.size(), 1);
        QCOMPARE(note->Lines[0].Product, QString("ab")); // Enter stored; it took no product
        QCOMPARE(note->Director, QString("老王"));
        QCOMPARE(note->CreateRealName, QString("管理者"));
        // A customer name typed in the box that is not yet known is added as a customer when the
        // note is stored.
        QVERIFY(CustomerExists("新客户"));

        // The list shows it first, the number advanced, the editor is clear but for the names.
        QCOMPARE(main.window.list->model->deliveryNOAt(0), number);
        QCOMPARE(main.window.list->currentDeliveryNO(), number);
        QCOMPARE(main.window.pgc1->tabText(1), QString("【送货单记录：1】"));
        QVERIFY(main.inEditor<QLineEdit>("edtDeliveryNO")->text() != number);
        QCOMPARE(main.cell(0, 1), QString());
        QCOMPARE(main.inEditor<QComboBox>("cbbCustomerName")->currentText(), QString());
        // The director box keeps its name from the ini while the customer box is cleared.
        QCOMPARE(main.window.findChild<QComboBox *>("cbbDirector")->currentText(), QString("老王"));
    }

    // Lines sit in rows 0, 2 and 6 with empty rows between; each line is 1 × 12.5.
    void rowsWithGapsAndABadNumber()
    {
        TTestEnv env;
        TShownMain main;
        for (int row : {0, 2, 6}) {
            main.grid()->item(row, 1)->setText("螺丝");
            QVERIFY(main.typeInto(row, 3, "1"));
            QVERIFY(main.typeInto(row, 4, "12.5"));
        }
        QTest::keyClick(main.grid(), Qt::Key_Escape);
        const QString number = main.inEditor<QLineEdit>("edtDeliveryNO")->text();
        // A lone point in a quantity is refused: one prompt names 第 3 行 (row 2 + 1), nothing is
        // stored and the note number is not used up.
        main.grid()->item(2, 3)->setText("."); // left half-typed
        main.inEditor<QPushButton>("btnOnlyAdd")->click();
        QCOMPARE(env.prompts.shown.size(), 1);
        QVERIFY(env.prompts.shown[0].text.contains("第 3 行"));
        QVERIFY(!DeliveryNOExists(number));
        QCOMPARE(main.inEditor<QLineEdit>("edtDeliveryNO")->text(), number); // not advanced

        main.grid()->item(2, 3)->setText("1");
        main.inEditor<QPushButton>("btnOnlyAdd")->click();
        // The stored details are numbered 1, 2, 3 with the empty rows squeezed out, and the digit
        // columns Money5 to Money1 joined give "￥1250" for each 12.50.
        QCOMPARE(GetFirstColumn("SELECT [index] || ':' || Money5 || Money4 || Money3 || Money2 || Money1 "
                                "FROM tb_DeliveryDetail ORDER BY ID"),
                 (QStringList{"1:￥1250", "2:￥1250", "3:￥1250"}));
    }

    void customerLookupByCode()
    {
        TTestEnv env;
        QVERIFY(InsertCustomer({0, "ZS", "张氏五金", "张三", "138", "广州"}));
        QVERIFY(InsertCustomer({0, "DUP", "甲", "", "", ""}));
        QVERIFY(InsertCustomer({0, "DUP", "乙", "", "", ""}));
        TShownMain main;
        QComboBox *box = main.inEditor<QComboBox>("cbbCustomerName");
        // Codes match regardless of case: "zs" finds ZS, the box shows the customer's name and the
        // address box is filled.
        box->setEditText("zs");
        QCOMPARE(box->currentText(), QString("张氏五金"));
        QCOMPARE(main.window.findChild<QLineEdit *>("edtCustomerAddress")->text(), QString("广州"));
        // A shared code names nobody, and the fields filled for the customer before go.
        main.window.findChild<QLineEdit *>("edtCustomerPhone")->setText("手填");
        // DUP belongs to two customers, so the text stays as typed and the fields a lookup had
        // filled are cleared; the phone typed by hand is kept.
        box->setEditText("DUP");
        QCOMPARE(box->currentText(), QString("DUP"));
        QCOMPARE(main.window.findChild<QLineEdit *>("edtCustomerRealName")->text(), QString());
        QCOMPARE(main.window.findChild<QLineEdit *>("edtCustomerAddress")->text(), QString());
        QCOMPARE(main.window.findChild<QLineEdit *>("edtCustomerPhone")->text(),
                 QString("手填")); // typed: kept
        // No confirmation is queued, yet 清空 clears the hand-typed phone.
        main.inEditor<QPushButton>("btnClean")->click();
        QCOMPARE(main.window.findChild<QLineEdit *>("edtCustomerPhone")->text(), QString());
    }

    // ZSWJ begins ZSWJD: typing the longer code must reach it, and a code left in
    // the box names its customer when the box is left or the note stored.
    void aCodeThatBeginsALongerCodeWaitsForTheNextLetter()
    {
        TTestEnv env;
        QVERIFY(InsertCustomer({0, "ZSWJ", "张三五金", "张三", "138", "广州"}));
        QVERIFY(InsertCustomer({0, "ZSWJD", "张三五金店", "李四", "139", "佛山"}));
        QVERIFY(InsertCustomer({0, "LS", "李氏", "李", "137", "深圳"}));
        TShownMain main;
        QComboBox *box = main.inEditor<QComboBox>("cbbCustomerName");
        // customerFields reads the name box and the contact, phone and address fields in that
        // order.
        auto field = [&](const char *name) { return main.inEditor<QLineEdit>(name)->text(); };
        auto customerFields = [&] {
            return QStringList{box->currentText(), field("edtCustomerRealName"), field("edtCustomerPhone"),
                               field("edtCustomerAddress")};
        };
        // Each call selects the box's text first, so the keys replace it rather than extend it.
        auto typeCustomer = [&](const QString &keys) {
            box->setFocus();
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), keys);
        };

        // ZSWJ alone matches a customer, but because ZSWJD also begins with it, nothing is filled
        // yet.
        typeCustomer("ZSWJ");
        QCOMPARE(customerFields(), (QStringList{"ZSWJ", "", "", ""})); // D may follow
        QTest::keyClicks(box->lineEdit(), "D");
        QCOMPARE(customerFields(), (QStringList{"张三五金店", "李四", "139", "佛山"}));

        // Typing ZSWJ again drops the fields filled for ZSWJD; moving the focus to the grid then
        // settles on the ZSWJ customer.
        typeCustomer("ZSWJ");
        QCOMPARE(customerFields(), (QStringList{"ZSWJ", "", "", ""})); // 张三五金店's fields went
        main.grid()->setFocus();                                       // leaving the box completes it
        QCOMPARE(customerFields(), (QStringList{"张三五金", "张三", "138", "广州"}));

        // Letters typed on after a code became a name continue the code.
        typeCustomer("LS");
        QCOMPARE(customerFields(), (QStringList{"李氏", "李", "137", "深圳"}));
        QTest::keyClicks(box->lineEdit(), "X");
        QCOMPARE(customerFields(), (QStringList{"LSX", "", "", ""}));

        // Stored with the whole code still in the box: 张三五金's note, no new customer.
        main.grid()->item(0, 1)->setText("螺丝");
        QVERIFY(main.typeInto(0, 3, "1"));
        QVERIFY(main.typeInto(0, 4, "2"));
        QTest::keyClick(main.grid(), Qt::Key_Escape);
        const QString number = main.inEditor<QLineEdit>("edtDeliveryNO")->text();
        // Lowercase "zswj" is left in the box without leaving it; pressing 新增 resolves it to the
        // ZSWJ customer and no fourth customer row appears.
        typeCustomer("zswj");
        main.inEditor<QPushButton>("btnOnlyAdd")->click();
        const auto note = LoadDeliveryNote(number);
        QVERIFY(note);
        QCOMPARE(note->CustomerName, QString("张三五金"));
        QCOMPARE(note->CustomerRealName, QString("张三"));
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_Customer").toInt(), 3);
    }

    // K1 is the only stored note, so row 0 of the list is K1.
    void ordinaryUsersCannotChangeOrDelete()
    {
        TTestEnv env;
        TDeliveryNote note;
        note.DeliveryNO = "K1";
        note.DeliveryDate = QDateTime::currentDateTime();
        QVERIFY(AddDeliveryNote(note));
        // With the ordinary-user power, change, delete and delete-all each show a refusal prompt
        // instead of acting.
        TShownMain main("普通用户");
        main.inList<QTableView>("sgList")->selectRow(0);
        main.inList<QAction>("mniEditDelivery")->trigger();
        main.inList<QAction>("mniDeleteDelivery")->trigger();
        main.inList<QAction>("mniDeleteAllDelivery")->trigger();
        QCOMPARE(env.prompts.texts(), (QStringList{"只有管理员才能修改送货单！", "只有管理员才能删除送货单！",
                                                   "只有管理员才能删除送货单！"}));
        QVERIFY(DeliveryNOExists("K1"));
        QVERIFY(!main.inEditor<QPushButton>("btnEdit")->isEnabled());
    }

    // The clock is fixed at 10:00 on the 13th, with OLD on the 12th and T1 at midnight on the
    // 13th. The stored quantity 2.50 shows as "2.5" while the price shows two decimals.
    void openChangeAndDeleteToday()
    {
        TTestEnv env;
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        TDeliveryNote old;
        old.DeliveryNO = "OLD";
        old.DeliveryDate = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
        QVERIFY(AddDeliveryNote(old));
        TDeliveryNote today = old;
        today.DeliveryNO = "T1";
        today.DeliveryDate = QDateTime(QDate(2026, 12, 13), QTime(0, 0));
        today.CustomerName = "客户甲";
        today.Lines = {{"钉子", "盒", 250_cents, 120_cents, 300_cents, "备注"}};
        today.TotalMoney = 300_cents;
        QVERIFY(AddDeliveryNote(today));
        // Turning the automatic clock off in the ini is what lets the time box show T1's stored
        // midnight instead of the current time.
        IniWriteString("Main", "UpdateCurTime", "0");

        TShownMain main;
        // The list shows the newer note first: row 0 is T1 and row 1 is OLD.
        main.inList<QTableView>("sgList")->selectRow(1);
        QCOMPARE(main.window.list->currentDeliveryNO(), QString("OLD"));
        main.inList<QTableView>("sgList")->selectRow(0);
        main.inList<QAction>("mniEditDelivery")->trigger();
        QCOMPARE(main.window.pgc1->currentIndex(), 0);
        QVERIFY(main.inEditor<QPushButton>("btnEdit")->isEnabled());
        QCOMPARE(main.inEditor<QLineEdit>("edtDeliveryNO")->text(), QString("T1"));
        QCOMPARE(main.cell(0, 3), QString("2.5"));
        QCOMPARE(main.cell(0, 4), QString("1.20"));
        QCOMPARE(main.window.findChild<QTimeEdit *>("stmpckrDeliveryTime")->time(), QTime(0, 0));

        main.grid()->item(0, 1)->setText("长钉子");
        // 修改 stores the changed product under the same number and then turns itself off.
        main.inEditor<QPushButton>("btnEdit")->click();
        QVERIFY(!main.inEditor<QPushButton>("btnEdit")->isEnabled());
        QCOMPARE(LoadDeliveryNote("T1")->Lines[0].Product, QString("长钉子"));
        QCOMPARE(main.window.list->model->deliveryNOAt(0), QString("T1"));

        // Filter index 1 is saved to the ini at once and leaves only T1 listed, since the tab
        // count drops to one.
        main.inList<QComboBox>("cbbListFilter")->setCurrentIndex(1);
        QCOMPARE(IniReadInteger("Main", "DeliveryListFilter", -1), 1);
        QCOMPARE(main.window.pgc1->tabText(1), QString("【送货单记录：1】"));
        env.prompts.confirmAnswers.enqueue(true);
        // Delete-all with Yes removes only the listed note, T1; OLD, which the filter hides,
        // survives.
        main.inList<QAction>("mniDeleteAllDelivery")->trigger();
        QVERIFY(!DeliveryNOExists("T1"));
        QVERIFY(DeliveryNOExists("OLD"));
        QCOMPARE(main.window.pgc1->tabText(1), QString("【送货单记录：0】"));
    }

    // A correction changes the note it opened and nothing else: Enter in a cell
    // stores it (修改 is the default button), the note keeps its date although
    // the clock ticks, and 新增 asks before storing the content a second time.
    void correctionChangesOnlyItsNote()
    {
        TTestEnv env;
        // The note was made on 2 November at 08:15:30, long before the fixed clock; the default
        // ini ticks the clock box.
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        TDeliveryNote stored;
        stored.DeliveryNO = "C1";
        stored.DeliveryDate = QDateTime(QDate(2026, 11, 2), QTime(8, 15, 30));
        stored.CustomerName = "客户甲";
        stored.Lines = {{"钉子", "盒", 200_cents, 150_cents, 300_cents, ""}};
        stored.TotalMoney = 300_cents;
        QVERIFY(AddDeliveryNote(stored));
        TShownMain main;
        QVERIFY(main.window.findChild<QCheckBox *>("chkUpdateCurTime")->isChecked());
        QVERIFY(!main.inEditor<QPushButton>("btnEdit")->isEnabled()); // no stored note open
        // Opening a stored note for change enables 修改 and makes it the default button in place of
        // 新增并打印.
        QVERIFY(main.editor()->OpenForChange("C1"));
        QVERIFY(main.inEditor<QPushButton>("btnEdit")->isDefault());
        QVERIFY(!main.inEditor<QPushButton>("btnAddAndPrint")->isDefault());
        // An hour later a timer tick must not touch the opened note's date or time.
        Clock::advance(3600);
        main.editor()->tmrUpdateCurTimeTimer(); // the clock does not move a correction

        // 新增 of the open note asks; No stores nothing.
        main.inEditor<QPushButton>("btnOnlyAdd")->click();
        QCOMPARE(env.prompts.shown.size(), 1);
        QVERIFY(env.prompts.shown[0].text.contains("正在修改送货单 C1"));
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryMain").toInt(), 1);

        // Quantity 5 × price 1.50 gives the 7.50 checked below; Return in the cell stores the
        // change.
        QVERIFY(main.typeInto(0, 3, "5"));
        main.key(Qt::Key_Return);
        QCOMPARE(GetFirstColumn("SELECT DeliveryNO FROM tb_DeliveryMain"), QStringList{"C1"});
        const auto changed = LoadDeliveryNote("C1");
        QCOMPARE(changed->Lines[0].Num, 500_cents);
        QCOMPARE(changed->TotalMoney, 750_cents);
        QCOMPARE(changed->DeliveryDate, stored.DeliveryDate);
        QVERIFY(VisiblePreviews().isEmpty()); // Enter stored the correction; it printed nothing
        // The correction is over: 修改 is off, Enter belongs to 新增并打印 again.
        QVERIFY(!main.inEditor<QPushButton>("btnEdit")->isEnabled());
        QVERIFY(main.inEditor<QPushButton>("btnAddAndPrint")->isDefault());
        // After the correction the keyboard goes back to the customer box, ready for a new note.
        QCOMPARE(QApplication::focusWidget(), main.inEditor<QComboBox>("cbbCustomerName"));

        // A changed date is the user's and is stored; 清空 ends a correction.
        QVERIFY(main.editor()->OpenForChange("C1"));
        // Only the date is changed; the stored time 08:15:30 is kept with it.
        main.window.findChild<QDateEdit *>("edtDeliveryDate")->setDate(QDate(2026, 11, 3));
        main.inEditor<QPushButton>("btnEdit")->click();
        QCOMPARE(LoadDeliveryNote("C1")->DeliveryDate, QDateTime(QDate(2026, 11, 3), QTime(8, 15, 30)));
        QVERIFY(main.editor()->OpenForChange("C1"));
        // 清空 asks first; Yes clears the editor, which also turns off 修改 and 复制为新单.
        env.prompts.confirmAnswers.enqueue(true);
        main.inEditor<QPushButton>("btnClean")->click();
        QVERIFY(!main.inEditor<QPushButton>("btnEdit")->isEnabled());
        QVERIFY(!main.inEditor<QPushButton>("btnCopyNew")->isEnabled());
    }

    // Enter anywhere in an editor without lines stores nothing and uses no number.
    void aNoteWithoutLinesIsRefused()
    {
        TTestEnv env;
        // The customer is typed by code through keys(), one keystroke per character, as a user
        // would.
        QVERIFY(InsertCustomer({0, "KH007", "客户007", "联系人", "电话", "地址"}));
        TShownMain main;
        const QString number = main.inEditor<QLineEdit>("edtDeliveryNO")->text();
        auto *customer = main.inEditor<QComboBox>("cbbCustomerName");
        customer->setFocus();
        main.keys("KH007");
        QCOMPARE(customer->currentText(), QString("客户007"));
        // Return with no lines shows a single prompt, stores nothing and leaves both the number
        // box and GetDeliveryNO unchanged.
        main.key(Qt::Key_Return);
        QCOMPARE(env.prompts.texts(), QStringList{"送货单没有明细，送货单没有保存。"});
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryMain").toInt(), 0);
        QCOMPARE(main.inEditor<QLineEdit>("edtDeliveryNO")->text(), number);
        QCOMPARE(GetDeliveryNO(), number);                     // the running number did not move
        QCOMPARE(customer->currentText(), QString("客户007")); // nothing typed is lost
    }

    void takingAProductKeepsATypedQuantity()
    {
        TTestEnv env;
        addProduct("LS", "螺丝", "个", 0.5, "");
        TShownMain main;
        // The quantity typed before the product is kept when the product is taken: 40 × 0.50 =
        // 20.00.
        QVERIFY(main.typeInto(0, 3, "40"));
        QVERIFY(main.typeInto(0, 1, "LS"));
        // Tab with the picker open takes its current row, the one product matching LS.
        main.key(Qt::Key_Tab); // takes the picker's row
        QCOMPARE(main.cell(0, 1), QString("螺丝"));
        QCOMPARE(main.cell(0, 3), QString("40"));
        QCOMPARE(main.cell(0, 5), QString("20.00"));
        QVERIFY(main.typeInto(1, 1, "LS"));
        main.key(Qt::Key_Tab);
        // Row 1 had no quantity, so taking the product sets 1 and adds 0.50, giving a total of
        // 20.50.
        QCOMPARE(main.cell(1, 3), QString("1")); // an empty quantity becomes 1
        QCOMPARE(main.inEditor<QLineEdit>("edtTotalMoney")->text(), QString("20.50"));
    }

    // An amount the nine digit boxes cannot hold is stored only when the user says so.
    void amountsBeyondTheDigitBoxesAsk()
    {
        TTestEnv env;
        TShownMain main;
        main.grid()->item(0, 1)->setText("机床");
        main.grid()->item(0, 3)->setText("1");
        // 12345678.99 has eight integer and two decimal digits, ten in all, more than the nine
        // digit boxes hold.
        main.grid()->item(0, 4)->setText("12345678.99");
        // The first click has no answer queued, so the question about the line amount and total is
        // answered No and nothing is stored.
        main.inEditor<QPushButton>("btnOnlyAdd")->click();
        QCOMPARE(env.prompts.shown.size(), 1);
        QVERIFY2(env.prompts.shown[0].text.contains("第 1 行的金额 12345678.99") &&
                     env.prompts.shown[0].text.contains("合计 12345678.99"),
                 qPrintable(env.prompts.shown[0].text));
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryMain").toInt(), 0);
        env.prompts.confirmAnswers.enqueue(true);
        main.inEditor<QPushButton>("btnOnlyAdd")->click();
        const QVariant total = GetFirstValue("SELECT TotalMoneyBig FROM tb_DeliveryMain");
        // Even when the digit boxes overflow, the capital-letter amount stored is the full
        // MoneyToChinese text of the exact total.
        QCOMPARE(total.toString(), MoneyToChinese(12345678.99)); // the capitals stay exact
    }

    void aReadOnlyDatabaseKeepsTheNote()
    {
        TTestEnv env;
        TShownMain main;
        main.grid()->item(0, 1)->setText("螺丝");
        main.grid()->item(0, 3)->setText("1");
        main.grid()->item(0, 4)->setText("2");
        {
            // The database is reopened while readOnly is alive, so the store attempt below runs on
            // that connection.
            TReadOnlyFile readOnly(AppPaths::databaseFile());
            QVERIFY(OpenDatabase());
            main.inEditor<QPushButton>("btnOnlyAdd")->click();
        }
        // The failed store shows one read-only prompt and keeps the typed lines in the grid.
        QCOMPARE(env.prompts.texts(), QStringList{"数据库文件只读，送货单没有保存。"});
        QCOMPARE(main.cell(0, 1), QString("螺丝"));
        // Reopening after the block ends shows that no note row was written.
        QVERIFY(OpenDatabase());
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryMain").toInt(), 0);
    }

    // The list acts on every selected note: one question, all into the bin;
    // "复制为新单" starts a new note from an old one.
    void listActsOnTheSelectedNotes()
    {
        TTestEnv env;
        // All four notes share one date; each line is 3 × 1.50 = 4.50.
        for (const char *no : {"L1", "L2", "L3", "L4"}) {
            TDeliveryNote note;
            note.DeliveryNO = no;
            note.DeliveryDate = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
            note.CustomerName = QStringLiteral("客户") + no;
            note.Lines = {{"钉子", "盒", 300_cents, 150_cents, 450_cents, "轻放"}};
            note.TotalMoney = 450_cents;
            QVERIFY(AddDeliveryNote(note));
        }
        TShownMain main;
        auto *list = main.inList<QTableView>("sgList");
        list->selectionModel()->clearSelection();
        // Rows 0 and 2 of the list are L4 and L2, since the list shows the last stored note first.
        for (int row : {0, 2})
            list->selectionModel()->select(main.window.list->model->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(main.window.list->selectedDeliveryNOs(), (QStringList{"L4", "L2"}));
        list->setFocus();
        // Delete in the list asks once for both selected notes; with no answer queued it is No and
        // nothing goes.
        QTest::keyClick(list, Qt::Key_Delete); // answered No
        QCOMPARE(env.prompts.shown.size(), 1);
        QVERIFY(env.prompts.shown[0].text.contains("送货单 L4、L2"));
        QVERIFY(DeliveryNOExists("L4"));
        env.prompts.confirmAnswers.enqueue(true);
        // The same question answered Yes moves both notes to tb_DeliveryMainBin and leaves L3 and
        // L1, and the tab count shows two.
        main.inList<QAction>("mniDeleteDelivery")->trigger();
        QCOMPARE(env.prompts.shown.size(), 2);
        QCOMPARE(ListedDeliveryNOs(TDeliveryFilter::All), (QStringList{"L3", "L1"}));
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryMainBin").toInt(), 2);
        QCOMPARE(main.window.pgc1->tabText(1), QString("【送货单记录：2】"));

        main.window.list->selectDeliveryNO("L1");
        // Copying L1 fills the editor with its customer and line under a fresh number, without 修改
        // and without storing anything yet.
        main.inList<QAction>("mniCopyDelivery")->trigger();
        QCOMPARE(main.window.pgc1->currentIndex(), 0);
        QCOMPARE(main.inEditor<QComboBox>("cbbCustomerName")->currentText(), QString("客户L1"));
        QCOMPARE(main.cell(0, 1), QString("钉子"));
        QCOMPARE(main.cell(0, 5), QString("4.50"));
        QVERIFY(!main.inEditor<QPushButton>("btnEdit")->isEnabled());
        const QString number = main.inEditor<QLineEdit>("edtDeliveryNO")->text();
        QVERIFY(number != "L1");
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_DeliveryMain").toInt(), 2); // nothing stored yet
        main.inEditor<QPushButton>("btnOnlyAdd")->click();
        const auto copy = LoadDeliveryNote(number);
        QVERIFY(copy);
        QCOMPARE(copy->CustomerName, QString("客户L1"));
        QCOMPARE(copy->Lines.size(), 1);
        QCOMPARE(copy->Lines[0].Remark, QString("轻放"));
        // Storing the copy gives it today's date, not L1's.
        QCOMPARE(copy->DeliveryDate.date(), QDate::currentDate());
    }

    // Enter in the search box searches and goes to the list; it prints nothing.
    void enterInTheSearchBoxOnlySearches()
    {
        TTestEnv env;
        for (const char *no : {"S1", "S2"}) {
            TDeliveryNote note;
            note.DeliveryNO = no;
            note.DeliveryDate = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
            note.CustomerName = QStringLiteral("客户") + no;
            QVERIFY(AddDeliveryNote(note));
        }
        TShownMain main;
        main.window.pgc1->setCurrentIndex(1);
        auto *search = main.inList<QLineEdit>("edtSearch");
        search->setFocus();
        QTest::keyClicks(search, "s2");
        // The single shot fires at 300 ms inside the 400 ms wait and rejects any modal dialog then
        // open, recording that one was shown.
        bool printDialog = false;
        QTimer::singleShot(300, [&printDialog] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                printDialog = true;
                dialog->reject();
            }
        });
        // Enter searches for lowercase "s2", finds only S2, shows a count of one and moves the
        // focus to the list.
        QTest::keyClick(search, Qt::Key_Return);
        QTest::qWait(400);
        QVERIFY(!printDialog);
        QCOMPARE(main.window.list->model->rowCount(), 1);
        QCOMPARE(main.window.list->model->deliveryNOAt(0), QString("S2"));
        QCOMPARE(main.window.pgc1->tabText(1), QString("【送货单记录：1】"));
        QCOMPARE(QApplication::focusWidget(), main.inList<QTableView>("sgList"));
    }

    void clockFollowsWhenTicked()
    {
        TTestEnv env;
        TShownMain main;
        auto *check = main.window.findChild<QCheckBox *>("chkUpdateCurTime");
        // The clock box is ticked by default, so a timer tick copies the fixed clock into the date
        // box.
        QVERIFY(check->isChecked());
        Clock::setFixed(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
        main.editor()->tmrUpdateCurTimeTimer();
        QCOMPARE(main.window.findChild<QDateEdit *>("edtDeliveryDate")->date(), QDate(2027, 1, 2));
        // Unticking saves "0" to the ini at once; a tick 60 seconds later leaves the time at
        // 03:04:05.
        check->click();
        QCOMPARE(IniReadString("Main", "UpdateCurTime", ""), QString("0"));
        Clock::advance(60);
        main.editor()->tmrUpdateCurTimeTimer();
        QCOMPARE(main.window.findChild<QTimeEdit *>("stmpckrDeliveryTime")->time(), QTime(3, 4, 5));
    }

    void numberWindow()
    {
        TTestEnv env;
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        // Registering the program windows is what lets ExistingWindow find TfrmDeliveryNO after
        // the menu action opens it.
        RegisterProgramWindows();
        TShownMain main;
        main.window.findChild<QAction *>("mniDeliveryNO")->trigger();
        auto *window = qobject_cast<TfrmDeliveryNO *>(ExistingWindow("TfrmDeliveryNO"));
        QVERIFY(window && window->isVisible());
        // The date part of the prefix is built from the fixed clock as two-digit year, month and
        // day: 2026-12-13 becomes 261213.
        QCOMPARE(window->edtNOPreDate->text(), QString("261213"));
        QVERIFY(window->chkNOPreDate->isChecked()); // the shipped settings: date on, no prefix
        QVERIFY(!window->chkNOPreCustom->isChecked());
        window->chkNOPreCustom->click();
        // The custom prefix " B " is trimmed to B, and "0a07" loses its letter to become 007, so
        // the preview reads B + 261213 + 007.
        window->edtNOPreCustom->setText(" B ");
        window->edtBeginNum->clear();
        QTest::keyClicks(window->edtBeginNum, "0a07");
        QCOMPARE(window->lblPreview->text(), QString("B261213007"));

        window->btnSave->click();
        QCOMPARE(main.inEditor<QLineEdit>("edtDeliveryNO")->text(), QString("B261213007"));
        QCOMPARE(window->lblMsg->text(), QString("提示: 保存成功！"));

        // An empty start number is refused with a message and the ini keeps 007.
        window->edtBeginNum->clear();
        window->btnSave->click();
        QCOMPARE(window->lblMsg->text(), QString("提示: 起始数不能为空！"));
        QCOMPARE(IniReadString("Main", "DeliveryNOBeginNum", ""), QString("007"));

        window->chkNOPreCustom->click();
        window->edtBeginNum->setText("1");
        window->btnSave->click();
        // Reading with the default "x" tells an empty stored prefix apart from a missing key;
        // unticking the box and saving stores it empty.
        QCOMPARE(IniReadString("Main", "DeliveryNOPreCustom", "x"), QString());
        window->hide();
        // Hiding and showing the window again reloads the settings, so the box stays unticked and
        // the prefix field empty.
        window->show();
        QVERIFY(!window->chkNOPreCustom->isChecked());
        QVERIFY(window->edtNOPreCustom->text().isEmpty());
    }

    void clickInAProductCellOpensThePickerUnderTheRow()
    {
        TTestEnv env;
        // 302 products fill the picker with far more than fits, so its height is limited by the
        // room around the row and not by its row count.
        for (int i = 1; i <= 300; ++i)
            addProduct(QString("P%1").arg(i, 3, 10, QChar('0')), QString("产品%1").arg(i), "个", i, "");
        addProduct("ONLY", "独一无二", "个", 1, "");
        addProduct("ONLY2", "独一无二二", "个", 1, "");
        TShownMain main;
        main.window.resize(1200, 800);
        QTableView *picker = main.inEditor<QTableView>("sgSelectProduct");
        for (int row : {4, 0, 9}) {
            main.clickCell(row, 1);
            QVERIFY2(picker->isVisible(), qPrintable(QString("row %1").arg(row + 1)));
            const QRect rowRect = main.rowRect(row);
            QVERIFY(!main.pickerRect().intersects(rowRect)); // the row being typed stays in sight
            // Right below the row, or right above it when there is more room there.
            const bool below = qAbs(main.pickerRect().top() - rowRect.bottom()) <= 2;
            const bool above = qAbs(main.pickerRect().bottom() - rowRect.top()) <= 2;
            QVERIFY2(below || above, qPrintable(QString("picker %1–%2, row %3–%4")
                                                    .arg(main.pickerRect().top())
                                                    .arg(main.pickerRect().bottom())
                                                    .arg(rowRect.top())
                                                    .arg(rowRect.bottom())));
            QCOMPARE(main.pickerRect().left(), main.grid()->x());
            QVERIFY(main.editor()->rect().contains(main.pickerRect()));
            QCOMPARE(main.inEditor<TProductPickerModel>("pickerModel")->rowCount() > 10,
                     true); // an empty cell lists every product
            main.clickCell(row, 3);
            QVERIFY(!picker->isVisible());
        }

        // A click into the product being typed opens it as well.
        main.clickCell(4, 1);
        picker->hide();
        QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        QTest::mouseClick(QApplication::focusWidget(), Qt::LeftButton);
        QVERIFY(picker->isVisible());

        // Typing follows the row; with two hits the picker is only as tall as them.
        typeText(QApplication::focusWidget(), "独一");
        QCOMPARE(main.inEditor<TProductPickerModel>("pickerModel")->rowCount(), 2);
        const int twoRows = main.pickerRect().height();
        QVERIFY2(twoRows < 4 * 30 + picker->horizontalHeader()->height(),
                 qPrintable(QString::number(twoRows)));
        QVERIFY(!main.pickerRect().intersects(main.rowRect(4)));

        // Low in the grid the picker opens above the row.
        main.grid()->scrollToTop();
        // rowAt picks the row 35 pixels above the bottom of the visible grid, which must be past
        // row 5, so the space below it is short and the picker opens above the row.
        int lowRow = main.grid()->rowAt(main.grid()->viewport()->height() - 35);
        QVERIFY(lowRow > 5);
        main.clickCell(lowRow, 1);
        QVERIFY(picker->isVisible());
        QVERIFY(!main.pickerRect().intersects(main.rowRect(lowRow)));
        QVERIFY(main.editor()->rect().contains(main.pickerRect()));
    }

    void typingInTheMiddleOfACell()
    {
        TTestEnv env;
        TShownMain main;
        // Price 2 is typed first, so every change to the quantity shows up at once in the
        // subtotal.
        QVERIFY(main.typeInto(0, 4, "2"));
        QLineEdit *edit = main.typeInto(0, 3, "13");
        QVERIFY(edit);
        // Left puts the cursor between 1 and 3, so "25" goes in the middle: 1253 × 2 = 2506.00;
        // deleting the first digit leaves 253 × 2 = 506.00.
        QTest::keyClick(edit, Qt::Key_Left);
        QTest::keyClicks(edit, "25");
        QCOMPARE(edit->text(), QString("1253"));
        QCOMPARE(main.cell(0, 3), QString("1253"));
        QCOMPARE(main.cell(0, 5), QString("2506.00"));
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->text(), QString("253"));
        QCOMPARE(main.cell(0, 5), QString("506.00"));

        // Chinese text inserted through typeText goes in at the cursor as well, not at the end.
        QLineEdit *product = main.typeInto(0, 1, "螺丝");
        QTest::keyClick(product, Qt::Key_Left);
        typeText(product, "钉");
        QCOMPARE(product->text(), QString("螺钉丝"));
    }

    // The crash path: a drop-down list open in a line, Enter takes the picker's row.
    void dropDownEnterTakesThePickerRowTwentyTimes()
    {
        TTestEnv env;
        addProduct("AB1", "螺丝 M6", "个", 0.5, "镀锌");
        // The extra unit name gives the unit cell's drop-down a list to open.
        QVERIFY(InsertName(TNameList::ProductUnit, "箱"));
        TShownMain main;
        for (int i = 0; i < 20; ++i) {
            // The row wraps at the grid's line count, so later passes reuse rows already filled.
            const int row = i % TLineGrid::LineCount;
            QVERIFY(main.typeInto(row, 1, "ab"));
            QVERIFY(main.inEditor<QTableView>("sgSelectProduct")->isVisible());
            // The first Escape hides the picker; the second comes before Tab moves on to the unit
            // cell, whose editor is a combo box.
            main.key(Qt::Key_Escape); // picker hidden, its rows kept
            main.key(Qt::Key_Escape);
            main.key(Qt::Key_Tab); // the unit cell
            QPointer<QComboBox> box = qobject_cast<QComboBox *>(QApplication::focusWidget());
            QVERIFY2(box, QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                      : "none");
            // Alt+Down opens the combo's list, which then takes the Return below.
            main.key(Qt::Key_Down, Qt::AltModifier);
            QTRY_VERIFY(box->view()->isVisible());
            main.key(Qt::Key_Return); // the open list holds the keyboard
            // The Return closes the row's editor through deleteLater, so the editor's QPointer
            // reads null only after settle has run the deferred deletion.
            TShownMain::settle();
            QVERIFY(!box); // the line's editor is closed and gone
            // The offscreen platform leaves no window active after a popup.
            main.window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&main.window));
            // After the popup the focus is back on the grid, and the row holds the picker's
            // product with its unit and a subtotal of 0.50.
            QCOMPARE(QApplication::focusWidget(), main.grid()); // the keyboard stays in the lines
            QCOMPARE(main.cell(row, 1), QString("螺丝 M6"));
            QCOMPARE(main.cell(row, 2), QString("个"));
            QCOMPARE(main.cell(row, 5), QString("0.50"));
        }
        QCOMPARE(main.inEditor<QLineEdit>("edtTotalMoney")->text(), QString("10.00"));
    }

    // A five-line note typed by code without the mouse: customer code, Tab into
    // the lines, product code, Tab takes the product, quantity, Tab on.
    void fiveLineNoteByKeyboard()
    {
        TTestEnv env;
        QVERIFY(InsertCustomer({0, "C01", "张氏五金", "张三", "138", "广州"}));
        for (int i = 1; i <= 5; ++i)
            addProduct(QString("P0%1").arg(i), QString("产品%1").arg(i), "个", i * 1.25, "");
        // Two hundred unrelated products make the picker's list long, as in real use.
        for (int i = 0; i < 200; ++i)
            addProduct(QString("X%1").arg(i), QString("杂项%1").arg(i), "个", 1, "");
        TShownMain main;
        QSignalSpy printed(main.editor(), &TDeliveryEditorTab::printRequested);
        QCOMPARE(QApplication::focusWidget(), main.inEditor<QComboBox>("cbbCustomerName"));
        const QString number = main.inEditor<QLineEdit>("edtDeliveryNO")->text();
        // Focus starts in the customer box; "c01" fills 张氏五金, and four Tabs reach row 0, column 1.
        main.keys("c01");
        QCOMPARE(main.inEditor<QComboBox>("cbbCustomerName")->currentText(), QString("张氏五金"));
        for (int i = 0; i < 4; ++i)
            main.key(Qt::Key_Tab);
        QCOMPARE(main.grid()->currentRow(), 0);
        QCOMPARE(main.grid()->currentColumn(), 1);
        for (int line = 1; line <= 5; ++line) {
            // The code typed in lowercase opens the picker; Tab takes the product and moves to the
            // quantity with its 1 selected, so the typed digit replaces it.
            main.keys(QString("p0%1").arg(line));
            QVERIFY(main.inEditor<QTableView>("sgSelectProduct")->isVisible());
            main.key(Qt::Key_Tab); // takes the product; the quantity's 1 is selected
            QCOMPARE(main.grid()->currentColumn(), 3);
            main.keys(QString::number(line + 1));
            if (line < 5)
                for (int i = 0; i < 3; ++i)
                    main.key(Qt::Key_Tab); // price, remark, next line
        }
        // Return stores and prints. The count is 3 + 4 + 5 × 5 + 4 × 3 + 1 = 45 keystrokes: the
        // customer code, the Tabs into the grid, five characters per line, three Tabs between
        // lines and the final Return.
        main.key(Qt::Key_Return);
        qInfo("keystrokes for a five-line note: %d", main.keystrokes);

        QCOMPARE(printed.count(), 1);
        const auto note = LoadDeliveryNote(number);
        QVERIFY(note);
        QCOMPARE(note->CustomerName, QString("张氏五金"));
        QCOMPARE(note->Lines.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(note->Lines[i].Product, QString("产品%1").arg(i + 1));
            QCOMPARE(note->Lines[i].Num, TDecimal::fromHundredths((i + 2) * 100));
            QCOMPARE(note->Lines[i].SubTotal, *note->Lines[i].Num.times(note->Lines[i].Price));
        }
        // Quantities 2 to 6 times prices 1.25 to 6.25: 2.50 + 7.50 + 15.00 + 25.00 + 37.50 =
        // 87.50, or 8750 hundredths.
        QCOMPARE(note->TotalMoney, TDecimal::fromHundredths(2 * 125 + 3 * 250 + 4 * 375 + 5 * 500 + 6 * 625));
    }

    void pickerByKeyboard()
    {
        TTestEnv env;
        addProduct("A1", "甲螺丝", "个", 1, "");
        addProduct("A2", "乙螺丝", "包", 2, "");
        addProduct("A3", "丙螺丝", "盒", 3, "");
        TShownMain main;
        // "螺丝" matches all three products, and the picker starts on its first row.
        QLineEdit *product = main.typeInto(0, 1, "螺丝");
        QTableView *picker = main.inEditor<QTableView>("sgSelectProduct");
        QCOMPARE(picker->currentIndex().row(), 0);
        // Down, Down, Up move the picker's row to 1 while the keyboard stays in the product cell.
        main.key(Qt::Key_Down);
        main.key(Qt::Key_Down);
        main.key(Qt::Key_Up);
        QCOMPARE(picker->currentIndex().row(), 1);
        QCOMPARE(QApplication::focusWidget(), product); // still typing in the cell
        // Row 1 is 乙螺丝 at 2 per 包. The cursor moves to the quantity with 1 selected, so typing 4
        // gives 4 × 2 = 8.00.
        main.key(Qt::Key_Right);                        // at the end of the text: takes the row
        QCOMPARE(main.cell(0, 1), QString("乙螺丝"));
        QCOMPARE(main.cell(0, 2), QString("包"));
        auto *quantity = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(quantity);
        QCOMPARE(main.grid()->currentColumn(), 3);
        QCOMPARE(quantity->selectedText(), QString("1"));
        main.keys("4");
        QCOMPARE(main.cell(0, 5), QString("8.00"));

        // Escape hides the picker; Tab then goes on to the unit as usual.
        main.typeInto(1, 1, "螺丝");
        main.key(Qt::Key_Escape);
        QVERIFY(!picker->isVisible());
    }

    void draftSurvivesAnAbnormalEnd()
    {
        // The env stays alive over all five windows below, so the draft file carries over from one
        // window to the next.
        TTestEnv env;
        {
            TShownMain main;
            main.inEditor<QComboBox>("cbbCustomerName")->setEditText("未存客户");
            QVERIFY(main.typeInto(0, 1, "螺丝"));
            QVERIFY(main.typeInto(0, 3, "2"));
            QVERIFY(main.typeInto(0, 4, "1.5"));
            // QTRY_VERIFY polls until the editor has written the draft or the timeout ends.
            QTRY_VERIFY(QFile::exists(EditorDraftFile())); // written within a second
            // The window goes without a save, as in a crash: the draft stays.
        }
        QVERIFY(QFile::exists(EditorDraftFile()));
        // Yes is queued before the second window is built, because the question to restore comes
        // while it is being set up.
        env.prompts.confirmAnswers.enqueue(true);
        {
            TShownMain main;
            QVERIFY(env.prompts.texts().contains("恢复未保存的送货单？"));
            QCOMPARE(main.inEditor<QComboBox>("cbbCustomerName")->currentText(), QString("未存客户"));
            QCOMPARE(main.cell(0, 1), QString("螺丝"));
            // The restored line multiplies out again: 2 × 1.5 = 3.00.
            QCOMPARE(main.cell(0, 5), QString("3.00"));
            QCOMPARE(main.inEditor<QLineEdit>("edtTotalMoney")->text(), QString("3.00"));
            // Storing the note removes the draft, so the next window asks nothing.
            main.inEditor<QPushButton>("btnOnlyAdd")->click();
            QVERIFY(!QFile::exists(EditorDraftFile())); // stored: nothing to restore
        }

        env.prompts.clear();
        {
            TShownMain main;
            QVERIFY(env.prompts.texts().isEmpty());
            QVERIFY(main.typeInto(0, 1, "垫片"));
            QTRY_VERIFY(QFile::exists(EditorDraftFile()));
            // 清空 with typed lines asks; Yes clears them and removes the draft.
            env.prompts.confirmAnswers.enqueue(true); // "清空" asks before typed lines go
            main.inEditor<QPushButton>("btnClean")->click();
            QVERIFY(!QFile::exists(EditorDraftFile()));
        }
        {
            TShownMain main;
            QVERIFY(main.typeInto(0, 1, "垫片"));
            QTRY_VERIFY(QFile::exists(EditorDraftFile()));
        }
        env.prompts.clear();
        {
            // No answer is queued, so the restore question is answered No: the grid stays empty
            // and the draft file is deleted.
            TShownMain main; // No: the draft is dropped
            QCOMPARE(env.prompts.texts(), QStringList{"恢复未保存的送货单？"});
            QCOMPARE(main.cell(0, 1), QString());
            QVERIFY(!QFile::exists(EditorDraftFile()));
        }
    }

    void reopeningKeepsTheRemarkAndTheNumber()
    {
        TTestEnv env;
        // Only a different remark is in the name list, yet opening the note must still show its
        // own remark.
        QVERIFY(InsertName(TNameList::Remark, "常用备注"));
        TDeliveryNote stored;
        stored.DeliveryNO = "R1";
        stored.DeliveryDate = QDateTime::currentDateTime();
        stored.Remark = "只此一次的备注";
        stored.Lines = {
            {"钉子", "盒", 300_cents, 13_cents, 38_cents, ""}}; // an old line: 3 × 0.13 stored as 0.38
        QVERIFY(AddDeliveryNote(stored));
        TShownMain main;
        QVERIFY(main.editor()->OpenForChange("R1"));
        QCOMPARE(main.window.findChild<QComboBox *>("cbbRemarkMain")->currentText(),
                 QString("只此一次的备注"));
        QCOMPARE(main.cell(0, 5), QString("0.39")); // recomputed: the line multiplies out
        QCOMPARE(main.inEditor<QLineEdit>("edtTotalMoney")->text(), QString("0.39"));

        // A click on the number box must not make the change a second note.
        QTest::mouseClick(main.inEditor<QLineEdit>("edtDeliveryNO"), Qt::LeftButton);
        QCOMPARE(main.inEditor<QLineEdit>("edtDeliveryNO")->text(), QString("R1"));
        main.inEditor<QPushButton>("btnEdit")->click();
        QCOMPARE(GetFirstColumn("SELECT DeliveryNO FROM tb_DeliveryMain"), QStringList{"R1"});
        const auto changed = LoadDeliveryNote("R1");
        QCOMPARE(changed->Remark, QString("只此一次的备注"));
        QCOMPARE(changed->Lines[0].SubTotal, TDecimal::fromHundredths(39));
        QCOMPARE(changed->TotalMoney, TDecimal::fromHundredths(39));
    }

    void boxesFollowTheData()
    {
        TTestEnv env;
        TShownMain main;
        // The spy counts statusMessage signals from here on.
        QSignalSpy status(main.editor(), &TDeliveryEditorTab::statusMessage);
        QComboBox *customers = main.inEditor<QComboBox>("cbbCustomerName");
        customers->setEditText("正在输入");
        // A customer and a director name are added while the window is open; after settle the
        // boxes list them and the typed customer text is kept.
        QVERIFY(InsertCustomer({0, "N1", "新来的客户", "", "", ""}));
        QVERIFY(InsertName(TNameList::Director, "新主管"));
        TShownMain::settle();
        QVERIFY(customers->findText("新来的客户") >= 0);
        QCOMPARE(customers->currentText(), QString("正在输入")); // what was typed stays
        QVERIFY(main.window.findChild<QComboBox *>("cbbDirector")->findText("新主管") >= 0);

        main.grid()->item(0, 1)->setText("螺丝");
        main.grid()->item(0, 3)->setText("1");
        main.grid()->item(0, 4)->setText("2");
        // One store emits one status message, and the main window's status bar shows the same
        // text.
        main.inEditor<QPushButton>("btnOnlyAdd")->click();
        QCOMPARE(status.count(), 1);
        QVERIFY(status.first().first().toString().startsWith("已保存 送货单 "));
        QVERIFY(main.window.statusBar()->currentMessage().startsWith("已保存 送货单 "));
    }

    void statusMessageCountdown()
    {
        // With the second argument true, each showMessage restarts the count: after the restart
        // the message lasts four ticks and the fifth brings back the bare prefix.
        TStatusLabel restart("提示", true);
        restart.showMessage("增加成功！");
        for (int i = 0; i < 3; ++i)
            restart.tick();
        restart.showMessage("修改成功！"); // a new action restarts the countdown
        for (int i = 0; i < 4; ++i)
            restart.tick();
        QCOMPARE(restart.text(), QString("提示: 修改成功！"));
        restart.tick();
        QCOMPARE(restart.text(), QString("提示"));

        // With it false, the count started at construction runs on: three ticks before the message
        // and two after end it, and the message goes with it.
        TStatusLabel running("提示:", false);
        for (int i = 0; i < 3; ++i)
            running.tick();
        running.showMessage("保存成功！");
        running.tick();
        running.tick();
        QCOMPARE(running.text(), QString("提示:")); // gone when the running countdown ends
    }
};

// QTEST_MAIN builds the application object that the widget tests need and runs every private slot
// of TestEditor as a test, with init() before each.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
