/*
 * Drives the base-data windows as a user would: the five name-list windows, the customer and
 * product windows, the main menu that opens them, and the delivery editor that uses their data.
 * Windows either come from the registry through `programWindow`, with the test owning them, or are
 * built directly; `Child` finds their parts by object name, and clicks and keys go through QtTest.
 * Each test opens a `TTestEnv`, whose `prompts` records the questions shown and answers them from
 * `confirmAnswers`; with nothing queued the answer is No, as the delete tests show. Status
 * messages are timed by calling `tick` on the `TStatusLabel` rather than by waiting. `cleanup`
 * runs after every test and clears the user that the menu tests set.
 */
#include "TestEnv.h"
#include "WidgetLookup.h"

#include "app/ufrmMain.h"
#include "basedata/CustomerStore.h"
#include "basedata/NameListStore.h"
#include "basedata/ProductStore.h"
#include "basedata/ufrmBaseForm.h"
#include "basedata/ufrmCustomer.h"
#include "basedata/ufrmProduct.h"
#include "config/LanguageHelper.h"
#include "delivery/DeliveryEditorTab.h"
#include "delivery/ProductPickerModel.h"
#include "store/ADOHelper.h"
#include "users/CurrentUser.h"
#include "widgets/StatusLabel.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Shows a window as a user sees it: active, laid out, its list read.
void showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void clickRow(QTableView *grid, int row)
{
    // Scrolls first so the row has a valid visual rect. The click lands in the last column,
    // because column 1 holds the hidden ID and has no rect to click.
    grid->scrollTo(grid->model()->index(row, 0));
    const QRect cell = grid->visualRect(grid->model()->index(row, grid->model()->columnCount() - 1));
    QVERIFY(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Ctrl+click: the row joins the selection.
void ctrlClickRow(QTableView *grid, int row)
{
    // Does not scroll, so the tests use it only on rows already in view, after a clickRow.
    const QRect cell = grid->visualRect(grid->model()->index(row, grid->model()->columnCount() - 1));
    QVERIFY(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
}

QString cellText(QTableView *grid, int row, int column)
{
    // Reads the model's display data, not what the view painted.
    return grid->model()->index(row, column).data().toString();
}

QStringList column(QTableView *grid, int c)
{
    QStringList texts;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        texts << cellText(grid, r, c);
    return texts;
}

QStringList headers(QTableView *grid)
{
    QStringList texts;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        texts << grid->model()->headerData(c, Qt::Horizontal).toString();
    return texts;
}

Qt::Alignment horizontalAlignment(QTableView *grid, int c)
{
    // Reads row 0, so the list must hold a row. The mask drops vertical flags so that, for
    // example, AlignHCenter|AlignVCenter compares equal to AlignHCenter.
    return grid->model()->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
           Qt::AlignHorizontal_Mask;
}

QString message(TStatusLabel *label)
{
    return label->text();
}

void ticks(TStatusLabel *label, int count)
{
    // Each call stands for one tick of the label's countdown. The tests below show a message
    // reverting after five ticks with no new action.
    for (int i = 0; i < count; ++i)
        label->tick();
}

// A window of the registry, owned by the test.
std::unique_ptr<QWidget> programWindow(const QString &className)
{
    // The window classes are registered before one is looked up by name. The window has no parent,
    // so only the unique_ptr deletes it.
    RegisterProgramWindows();
    return std::unique_ptr<QWidget>(WindowNamed(className, nullptr));
}

} // namespace

class TestBaseDataWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test function, so a user set by one menu test does not carry over into the
    // next test.
    void cleanup() { ClearCurrentUser(); }

    // caption is the window title and header is the name column's text. centred says whether the
    // number column is centred. disableAfterChange says whether Update and Delete turn off after
    // an update or delete: the units and remarks windows differ here from the other three.
    void nameListWindows_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("numberWidth");
        QTest::addColumn<int>("nameWidth");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<bool>("disableAfterChange");
        QTest::newRow("units") << "TfrmProductUnit"
                               << "tb_ProductUnit"
                               << "产品单位"
                               << "产品单位" << 60 << 800 << true << true;
        QTest::newRow("remarks") << "TfrmRemark"
                                 << "tb_Remark"
                                 << "备注信息"
                                 << "备注" << 60 << 1020 << true << true;
        QTest::newRow("directors") << "TfrmDirector"
                                   << "tb_Director"
                                   << "主管"
                                   << "主管" << 50 << 850 << false << false;
        QTest::newRow("storages") << "TfrmStorage"
                                  << "tb_Storage"
                                  << "仓库"
                                  << "仓库" << 50 << 850 << false << false;
        QTest::newRow("accounting") << "TfrmAccounting"
                                    << "tb_Accounting"
                                    << "记账"
                                    << "记账" << 50 << 850 << false << false;
    }
    void nameListWindows()
    {
        QFETCH(QString, className);
        QFETCH(QString, table);
        QFETCH(QString, caption);
        QFETCH(QString, header);
        QFETCH(int, numberWidth);
        QFETCH(int, nameWidth);
        QFETCH(bool, centred);
        QFETCH(bool, disableAfterChange);
        TTestEnv env;
        const auto owned = programWindow(className);
        auto *w = qobject_cast<TfrmBaseForm *>(owned.get());
        QVERIFY(w);
        auto *sgList = Child<QTableView>(w, "sgList");
        auto *btnUpdate = Child<QPushButton>(w, "btnUpdate");
        auto *btnDelete = Child<QPushButton>(w, "btnDelete");
        auto *gbList = Child<QGroupBox>(w, "gbList");
        auto *edtName = Child<QLineEdit>(w, "edtName");
        auto *btnAdd = Child<QPushButton>(w, "btnAdd");
        auto *lblMsg = Child<TStatusLabel>(w, "lblMsg");
        auto *btnClean = Child<QPushButton>(w, "btnClean");
        QCOMPARE(w->windowTitle(), caption);
        // Headers, the hidden ID and the widths are checked before the window is shown.
        QCOMPARE(headers(sgList), QStringList({"序号", "ID", header}));
        QVERIFY(sgList->isColumnHidden(1));
        QCOMPARE(sgList->columnWidth(0), numberWidth);
        QCOMPARE(sgList->columnWidth(2), nameWidth);
        // Update and Delete stay disabled until a row is clicked.
        QVERIFY(!btnUpdate->isEnabled());
        QVERIFY(!btnDelete->isEnabled());
        showActive(w);
        // The count in the group title appears only once the shown window has read its table.
        QCOMPARE(gbList->title(), QString("记录总数: 0"));
        QCOMPARE(sgList->model()->rowCount(), 0);

        // Add: trimmed; refused when empty or blank, or a duplicate in any letter case.
        edtName->setText("  Box  ");
        btnAdd->click();
        QCOMPARE(message(lblMsg), QString("提示: 增加成功！"));
        QCOMPARE(GetFirstColumn("SELECT Name FROM " + table), QStringList("Box"));
        QCOMPARE(gbList->title(), QString("记录总数: 1"));
        QVERIFY(edtName->text().isEmpty());
        // The alignments are checked only now, because horizontalAlignment needs a row to read.
        QCOMPARE(horizontalAlignment(sgList, 0), centred ? Qt::AlignHCenter : Qt::AlignLeft);
        QCOMPARE(horizontalAlignment(sgList, 2), Qt::AlignLeft);
        edtName->setText(" \t ");
        btnAdd->click();
        QCOMPARE(message(lblMsg), QString("提示: 请填写名称！"));
        QCOMPARE(QApplication::focusWidget(), edtName);
        // "BOX" collides with "Box". The message repeats the text as typed, and the table still
        // holds one row.
        edtName->setText("BOX");
        btnAdd->click();
        QCOMPARE(message(lblMsg), QString("提示: 名称已存在: BOX"));
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM " + table).toInt(), 1);
        // Enter in the edit presses 增加.
        edtName->setText("Crate");
        QTest::keyClick(edtName, Qt::Key_Return);
        QCOMPARE(message(lblMsg), QString("提示: 增加成功！"));
        // Crate was added last and is listed first, and the running number restarts at 1 from the
        // top.
        QCOMPARE(column(sgList, 2), QStringList({"Crate", "Box"})); // newest first
        QCOMPARE(column(sgList, 0), QStringList({"1", "2"}));

        // Update: a click takes the row over; a name that exists is accepted.
        clickRow(sgList, 1);
        QCOMPARE(edtName->text(), QString("Box"));
        QVERIFY(btnUpdate->isEnabled() && btnDelete->isEnabled());
        edtName->setText("Crate");
        btnUpdate->click();
        QCOMPARE(message(lblMsg), QString("提示: 修改成功！"));
        // Renaming Box to Crate is accepted even though Crate exists, so the list shows the same
        // name twice.
        QCOMPARE(column(sgList, 2), QStringList({"Crate", "Crate"}));
        QVERIFY(edtName->text().isEmpty());
        QCOMPARE(btnUpdate->isEnabled(), !disableAfterChange);
        QCOMPARE(btnDelete->isEnabled(), !disableAfterChange);

        // 清空 empties the edit only; delete asks about the row clicked last and
        // acts on it, whatever the edit holds.
        clickRow(sgList, 0);
        // Keeps the hidden ID of the row clicked, so the database check after the delete does not
        // rely on the name, which is now shared.
        const QString newest = cellText(sgList, 0, 1);
        btnClean->click();
        QVERIFY(edtName->text().isEmpty());
        QVERIFY(btnDelete->isEnabled());
        // After 清空 the edit is empty, so Update is refused with the empty-name message even though
        // a row is still chosen.
        btnUpdate->click();
        QCOMPARE(message(lblMsg), QString("提示: 请填写名称！"));
        // Two Yes answers are queued: one for this delete and one for the repeat delete in the
        // branch below. Windows that disable the buttons leave the second answer unused.
        env.prompts.confirmAnswers << true << true;
        btnDelete->click();
        QCOMPARE(message(lblMsg), QString("提示: 删除成功！"));
        // The question names the row that was clicked, "Crate".
        QCOMPARE(env.prompts.texts(), QStringList("确定删除“Crate”吗？"));
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM " + table + " WHERE ID = ?", {newest}).toInt(), 0);
        QCOMPARE(gbList->title(), QString("记录总数: 1"));
        QCOMPARE(btnDelete->isEnabled(), !disableAfterChange);
        if (!disableAfterChange) {
            // The buttons still mean the deleted row.
            btnDelete->click();
            QCOMPARE(message(lblMsg), QString("提示: 删除失败！"));
            edtName->setText("x");
            btnUpdate->click();
            QCOMPARE(message(lblMsg), QString("提示: 修改失败！"));
            QCOMPARE(GetFirstColumn("SELECT Name FROM " + table), QStringList("Crate"));
        }

        // A message stays 4 to 5 seconds; each action starts the countdown anew.
        ticks(lblMsg, 3);
        edtName->clear();
        btnAdd->click();
        ticks(lblMsg, 4);
        QCOMPARE(message(lblMsg), QString("提示: 请填写名称！"));
        ticks(lblMsg, 1);
        QCOMPARE(message(lblMsg), QString("提示"));

        // Escape hides the window; it is kept and reads its table again when shown.
        QTest::keyClick(edtName, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        // A name is added behind the window's back; the table is one of the five, so the optional
        // holds a list.
        QVERIFY(InsertName(*NameListOfTable(table), "Bag"));
        w->show();
        // Showing the window again rereads the table: the count becomes 2 and Bag, the newest,
        // leads the list.
        QCOMPARE(gbList->title(), QString("记录总数: 2"));
        QCOMPARE(cellText(sgList, 0, 2), QString("Bag"));
    }

    // 删除 asks first: about the one row by its name, about several selected
    // rows once by their count. No keeps every row; Yes deletes them all.
    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("nameColumn");
        // The name lists show the name in column 2; products and customers have a code column
        // before it, so the name is in column 3.
        QTest::addColumn<int>("listColumn");    // where the list shows the name
        QTest::addColumn<QString>("questionB"); // the question about the row named B
        QTest::newRow("units") << "TfrmProductUnit"
                               << "tb_ProductUnit"
                               << "Name" << 2 << "确定删除“B”吗？";
        QTest::newRow("directors") << "TfrmDirector"
                                   << "tb_Director"
                                   << "Name" << 2 << "确定删除“B”吗？";
        QTest::newRow("products") << "TfrmProduct"
                                  << "tb_Product"
                                  << "Name" << 3 << "确定删除产品“B”吗？";
        QTest::newRow("customers") << "TfrmCustomer"
                                   << "tb_Customer"
                                   << "CustomerName" << 3 << "确定删除客户“B”吗？";
    }
    void deleteAsksFirst()
    {
        QFETCH(QString, className);
        QFETCH(QString, table);
        QFETCH(QString, nameColumn);
        QFETCH(int, listColumn);
        QFETCH(QString, questionB);
        TTestEnv env;
        // Four rows A to D go in through the store that matches the table, so every window starts
        // with the same data.
        for (const char *name : {"A", "B", "C", "D"}) {
            if (table == "tb_Product")
                QVERIFY(InsertProduct({0, "", name, "", Dec("1"), ""}));
            else if (table == "tb_Customer")
                QVERIFY(InsertCustomer({0, "", name, "", "", ""}));
            else
                QVERIFY(InsertName(*NameListOfTable(table), name));
        }
        const auto names = [&] {
            // Sorted by the first column, so the result does not depend on the order the list
            // shows.
            return GetFirstColumn("SELECT " + nameColumn + " FROM " + table + " ORDER BY 1");
        };
        const auto owned = programWindow(className);
        QWidget *w = owned.get();
        auto *sgList = Child<QTableView>(w, "sgList");
        auto *btnDelete = Child<QPushButton>(w, "btnDelete");
        auto *lblMsg = Child<TStatusLabel>(w, "lblMsg");
        showActive(w);
        // Newest first, so D C B A; row 2 is B.
        QCOMPARE(column(sgList, listColumn), QStringList({"D", "C", "B", "A"}));

        // One row: No keeps it.
        clickRow(sgList, 2);
        // No answer is queued, so the confirmation returns No. Nothing is deleted and no delete
        // message appears.
        btnDelete->click();
        QCOMPARE(env.prompts.texts(), QStringList(questionB));
        QCOMPARE(env.prompts.shown[0].kind, TMsgKind::Confirm);
        QCOMPARE(names(), QStringList({"A", "B", "C", "D"}));
        QVERIFY(!message(lblMsg).contains("删除"));

        // Yes deletes it.
        env.prompts.clear();
        env.prompts.confirmAnswers.enqueue(true);
        btnDelete->click();
        QCOMPARE(env.prompts.texts(), QStringList(questionB));
        QCOMPARE(message(lblMsg), QString("提示: 删除成功！"));
        QCOMPARE(names(), QStringList({"A", "C", "D"}));

        // Several rows: one question by their count. No keeps them all.
        clickRow(sgList, 0);     // D
        ctrlClickRow(sgList, 2); // A
        env.prompts.clear();
        btnDelete->click();
        QCOMPARE(env.prompts.texts(), QStringList("确定删除选中的 2 条记录吗？"));
        QCOMPARE(names(), QStringList({"A", "C", "D"}));

        // All or none: a row gone meanwhile keeps the others.
        QVERIFY(DeleteSql("DELETE FROM " + table + " WHERE " + nameColumn + " = 'A'"));
        env.prompts.clear();
        env.prompts.confirmAnswers.enqueue(true);
        btnDelete->click();
        QCOMPARE(env.prompts.texts(), QStringList("确定删除选中的 2 条记录吗？"));
        QCOMPARE(message(lblMsg), QString("提示: 删除失败！"));
        QCOMPARE(names(), QStringList({"C", "D"}));

        // Yes deletes every selected row.
        clickRow(sgList, 0);     // D
        ctrlClickRow(sgList, 1); // C
        env.prompts.clear();
        env.prompts.confirmAnswers.enqueue(true);
        btnDelete->click();
        QCOMPARE(env.prompts.texts(), QStringList("确定删除选中的 2 条记录吗？"));
        QCOMPARE(message(lblMsg), QString("提示: 删除成功！"));
        QCOMPARE(names(), QStringList());
    }

    void customerWindow()
    {
        TTestEnv env;
        const auto owned = programWindow("TfrmCustomer");
        auto *w = qobject_cast<TfrmCustomer *>(owned.get());
        QVERIFY(w);
        auto *sgList = Child<QTableView>(w, "sgList");
        auto *lblMsg = Child<TStatusLabel>(w, "lblMsg");
        auto *gbList = Child<QGroupBox>(w, "gbList");
        auto *btnUpdate = Child<QPushButton>(w, "btnUpdate");
        auto *btnDelete = Child<QPushButton>(w, "btnDelete");
        auto *btnAdd = Child<QPushButton>(w, "btnAdd");
        auto *edtPhone = Child<QLineEdit>(w, "edtPhone");
        auto *edtCode = Child<QLineEdit>(w, "edtCode");
        auto *edtCustomerName = Child<QLineEdit>(w, "edtCustomerName");
        auto *edtRealName = Child<QLineEdit>(w, "edtRealName");
        auto *edtAddress = Child<QLineEdit>(w, "edtAddress");
        auto *btnRefreshStudent = Child<QPushButton>(w, "btnRefreshStudent");
        auto *btnClean = Child<QPushButton>(w, "btnClean");
        QCOMPARE(w->windowTitle(), QString("客户信息"));
        QCOMPARE(headers(sgList),
                 QStringList({"序号", "ID", "助记码", "客户名称", "联系人", "客户电话", "送货地址"}));
        QVERIFY(sgList->isColumnHidden(1));
        // Widths are indexed by column; column 1 is hidden and skipped.
        const QList<int> widths = {60, 0, 80, 200, 100, 120, 300};
        for (int c : {0, 2, 3, 4, 5, 6})
            QCOMPARE(sgList->columnWidth(c), widths[c]);
        // Before anything is done the label shows "提示" without a colon.
        QCOMPARE(message(lblMsg), QString("提示"));
        showActive(w);
        QCOMPARE(gbList->title(), QString("客户总数: 0"));

        // A click into the empty list does nothing.
        QTest::mouseClick(sgList->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(!btnUpdate->isEnabled() && !btnDelete->isEnabled());

        // No field is required: a customer without a name is taken once.
        btnAdd->click();
        QCOMPARE(message(lblMsg), QString("提示: 增加成功！"));
        edtPhone->setText("138");
        btnAdd->click();
        QCOMPARE(message(lblMsg), QString("提示: 客户名称已存在！"));
        QCOMPARE(gbList->title(), QString("客户总数: 1"));

        // Apostrophes are stored as typed; the other fields are trimmed too.
        edtCode->setText(" o'b ");
        edtCustomerName->setText(" O'Brien ");
        edtRealName->setText("Tom 'T'");
        edtPhone->setText("0755 ");
        edtAddress->setText("1 'A' Road");
        // Enter in the address edit adds the customer, just as Return does in the name-list
        // windows.
        QTest::keyClick(edtAddress, Qt::Key_Enter);
        QCOMPARE(message(lblMsg), QString("提示: 增加成功！"));
        QCOMPARE(GetFirstColumn("SELECT Code || '|' || CustomerName || '|' || CustomerRealName || '|' || "
                                "CustomerPhone || '|' || CustomerAddress FROM tb_Customer ORDER BY id DESC"),
                 QStringList({"o'b|O'Brien|Tom 'T'|0755|1 'A' Road", "||||"}));
        for (QLineEdit *edit : {edtCode, edtCustomerName, edtRealName, edtPhone, edtAddress})
            QVERIFY(edit->text().isEmpty());
        // "o'BRIEN" matches "O'Brien" regardless of letter case.
        edtCustomerName->setText("o'BRIEN");
        btnAdd->click();
        QCOMPARE(message(lblMsg), QString("提示: 客户名称已存在！"));

        // Update without a duplicate check; the buttons stay enabled.
        clickRow(sgList, 0);
        QCOMPARE(edtCustomerName->text(), QString("O'Brien"));
        QCOMPARE(edtAddress->text(), QString("1 'A' Road"));
        QVERIFY(btnUpdate->isEnabled() && btnDelete->isEnabled());
        const QString obrien = cellText(sgList, 0, 1);
        // Clearing the name renames O'Brien to the empty name the first customer has. The update
        // skips the duplicate check, so two rows end up with an empty name.
        edtCustomerName->clear(); // the name of the other customer
        btnUpdate->click();
        QCOMPARE(message(lblMsg), QString("提示: 修改成功！"));
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_Customer WHERE CustomerName = ''").toInt(), 2);
        QVERIFY(edtCode->text().isEmpty());
        QVERIFY(btnUpdate->isEnabled() && btnDelete->isEnabled());

        // After a delete the buttons still mean the deleted row. The question
        // names the row as it is now, renamed since the click.
        env.prompts.confirmAnswers << true << true;
        btnDelete->click();
        QCOMPARE(message(lblMsg), QString("提示: 删除成功！"));
        QCOMPARE(env.prompts.texts(), QStringList("确定删除客户“”吗？"));
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_Customer WHERE id = ?", {obrien}).toInt(), 0);
        QCOMPARE(gbList->title(), QString("客户总数: 1"));
        QVERIFY(btnDelete->isEnabled());
        // The window still holds the deleted ID. Delete and then Update fail and report on the
        // label only, so the prompt count stays at the two questions.
        btnDelete->click();
        QCOMPARE(message(lblMsg), QString("提示: 删除失败！"));
        btnUpdate->click();
        QCOMPARE(message(lblMsg), QString("提示: 修改失败！"));
        QCOMPARE(env.prompts.shown.size(), 2); // the questions only, no error report

        // 刷新 reads the list again and leaves the edits alone.
        edtCode->setText("abc");
        // A customer added outside the window appears, with the count, only after the refresh
        // button; the text typed in the code edit is kept.
        QVERIFY(InsertCustomer({0, "", "Elsewhere", "", "", ""}));
        btnRefreshStudent->click();
        QCOMPARE(gbList->title(), QString("客户总数: 2"));
        QCOMPARE(cellText(sgList, 0, 3), QString("Elsewhere"));
        QCOMPARE(edtCode->text(), QString("abc"));

        // Enter presses the focused button rather than 增加.
        btnClean->setFocus();
        // Return on the focused 清空 button clears the edits. The count stays 2, so no add took
        // place.
        QTest::keyClick(btnClean, Qt::Key_Return);
        QVERIFY(edtCode->text().isEmpty());
        QCOMPARE(gbList->title(), QString("客户总数: 2"));

        // Moving through the list with the keys acts like a click.
        clickRow(sgList, 0);
        QCOMPARE(edtCustomerName->text(), QString("Elsewhere"));
        // The Down key moves to row 1, the customer without a name, and loads its empty name as a
        // click would.
        QTest::keyClick(sgList, Qt::Key_Down);
        QCOMPARE(edtCustomerName->text(), QString()); // the customer without a name

        // The idle text has a colon.
        ticks(lblMsg, 5);
        QCOMPARE(message(lblMsg), QString("提示:"));
    }

    // A code two customers share names neither in the editor: the window refuses
    // to make one shared, and leaves alone a code an import shared already.
    void customerCodesAreNotShared()
    {
        TTestEnv env;
        QVERIFY(InsertCustomer({0, "ZSWJ", "张三五金", "", "", ""}));
        // The store accepts two customers with the code DUP; only the window checks codes.
        QVERIFY(InsertCustomer({0, "DUP", "甲", "", "", ""}));
        QVERIFY(InsertCustomer({0, "DUP", "乙", "", "", ""})); // newest: the first row
        const auto owned = programWindow("TfrmCustomer");
        auto *w = qobject_cast<TfrmCustomer *>(owned.get());
        QVERIFY(w);
        showActive(w);
        auto *lblMsg = Child<TStatusLabel>(w, "lblMsg");
        auto *edtCode = Child<QLineEdit>(w, "edtCode");
        auto *edtCustomerName = Child<QLineEdit>(w, "edtCustomerName");
        auto *edtPhone = Child<QLineEdit>(w, "edtPhone");

        // " zswj " is trimmed and matched against ZSWJ regardless of letter case. The message
        // names the customer who has the code, nothing is stored, and the typed name stays in its
        // edit.
        edtCode->setText(" zswj ");
        edtCustomerName->setText("张三五金店");
        Child<QPushButton>(w, "btnAdd")->click();
        QCOMPARE(message(lblMsg), QString("提示: 助记码 zswj 已是客户【张三五金】的助记码！"));
        QVERIFY(!CustomerExists("张三五金店"));
        QCOMPARE(edtCustomerName->text(), QString("张三五金店")); // nothing typed is lost

        // Row 0 is 乙, the newest. Changing only its phone keeps the code DUP it shares with 甲, and
        // the update is accepted.
        clickRow(Child<QTableView>(w, "sgList"), 0);
        QCOMPARE(edtCustomerName->text(), QString("乙"));
        edtPhone->setText("139");
        Child<QPushButton>(w, "btnUpdate")->click();
        QCOMPARE(message(lblMsg), QString("提示: 修改成功！"));
        clickRow(Child<QTableView>(w, "sgList"), 0);
        // Giving 乙 the code ZSWJ is refused, and its stored code stays DUP.
        edtCode->setText("ZSWJ");
        Child<QPushButton>(w, "btnUpdate")->click();
        QCOMPARE(message(lblMsg), QString("提示: 助记码 ZSWJ 已是客户【张三五金】的助记码！"));
        QCOMPARE(GetFirstValue("SELECT Code FROM tb_Customer WHERE CustomerName = '乙'").toString(),
                 QString("DUP"));
    }

    void productChecksAndMessages()
    {
        TTestEnv env;
        // Built directly, not through the registry, so the test owns it on the stack.
        TfrmProduct w;
        auto *sgList = Child<QTableView>(&w, "sgList");
        auto *gbList = Child<QGroupBox>(&w, "gbList");
        auto *btnAdd = Child<QPushButton>(&w, "btnAdd");
        auto *lblMsg = Child<TStatusLabel>(&w, "lblMsg");
        auto *edtName = Child<QLineEdit>(&w, "edtName");
        auto *edtPrice = Child<QLineEdit>(&w, "edtPrice");
        auto *edtCode = Child<QLineEdit>(&w, "edtCode");
        auto *cbUnit = Child<QComboBox>(&w, "cbUnit");
        auto *cbRemark = Child<QComboBox>(&w, "cbRemark");
        auto *btnUpdate = Child<QPushButton>(&w, "btnUpdate");
        auto *btnDelete = Child<QPushButton>(&w, "btnDelete");
        QCOMPARE(w.windowTitle(), QString("产品信息"));
        QCOMPARE(headers(sgList), QStringList({"序号", "ID", "助记码", "产品名称", "单位", "单价", "备注"}));
        QVERIFY(sgList->isColumnHidden(1));
        const QList<int> widths = {60, 0, 100, 300, 100, 120, 180};
        for (int c : {0, 2, 3, 4, 5, 6})
            QCOMPARE(sgList->columnWidth(c), widths[c]);
        showActive(&w);
        QCOMPARE(gbList->title(), QString("产品总数: 0"));

        // The name is checked before the price. Each refusal puts the focus on the field that is
        // missing, and a price of blanks counts as missing.
        btnAdd->click();
        QCOMPARE(message(lblMsg), QString("提示: 请填写名称！"));
        QCOMPARE(QApplication::focusWidget(), edtName);
        edtName->setText("Bolt");
        edtPrice->setText("  ");
        btnAdd->click();
        QCOMPARE(message(lblMsg), QString("提示: 请填写单价！"));
        QCOMPARE(QApplication::focusWidget(), edtPrice);

        // A unit typed with blanks is stored with them; the rest is trimmed.
        edtCode->setText(" B1 ");
        edtPrice->setText("2.5");
        cbUnit->setEditText("  箱 ");
        cbRemark->setEditText(" 加急 ");
        btnAdd->click();
        QCOMPARE(message(lblMsg), QString("提示: 增加成功！"));
        QCOMPARE(GetFirstColumn("SELECT Code || '|' || Name || '|' || Unit || '|' || Price || '|' || Remark "
                                "FROM tb_Product"),
                 QStringList("B1|Bolt|  箱 |2.5|加急"));
        QCOMPARE(gbList->title(), QString("产品总数: 1"));
        QVERIFY(edtName->text().isEmpty() && edtPrice->text().isEmpty() && edtCode->text().isEmpty());
        // After an add the edits are emptied but the unit and remark combos keep their text.
        QCOMPARE(cbUnit->currentText(), QString("  箱 ")); // the combos keep their text
        // The list shows the price with two decimals, right-aligned, the unit centred and the name
        // left-aligned.
        QCOMPARE(cellText(sgList, 0, 5), QString("2.50"));
        QCOMPARE(horizontalAlignment(sgList, 5), Qt::AlignRight);
        QCOMPARE(horizontalAlignment(sgList, 4), Qt::AlignHCenter);
        QCOMPARE(horizontalAlignment(sgList, 3), Qt::AlignLeft);

        // "BOLT" matches "Bolt" regardless of letter case, so the add is refused whatever the
        // price.
        edtName->setText("BOLT");
        edtPrice->setText("1");
        btnAdd->click();
        QCOMPARE(message(lblMsg), QString("提示: 产品名称已存在！"));

        // After an update or a delete both buttons wait for the next click.
        clickRow(sgList, 0);
        // The price comes back into the edit in the list's format, "2.50".
        QCOMPARE(edtPrice->text(), QString("2.50"));
        edtName->setText("Nut"); // the name of another product would do as well
        btnUpdate->click();
        QCOMPARE(message(lblMsg), QString("提示: 修改成功！"));
        // Unlike the customer window, the product window turns both buttons off after an update
        // and after a delete.
        QVERIFY(!btnUpdate->isEnabled() && !btnDelete->isEnabled());
        clickRow(sgList, 0);
        QCOMPARE(edtName->text(), QString("Nut"));
        env.prompts.confirmAnswers.enqueue(true);
        btnDelete->click();
        QCOMPARE(message(lblMsg), QString("提示: 删除成功！"));
        QVERIFY(!btnUpdate->isEnabled() && !btnDelete->isEnabled());
        QCOMPARE(gbList->title(), QString("产品总数: 0"));
    }

    // The key filter lets "-", "." and "-." through on their way to a number; as
    // a whole they are no price, and the window says so before anything is written.
    void priceThatIsNoNumber_data()
    {
        // Each text is tried once adding a new product and once updating the existing one. The
        // "-.5" row shows that a number may start with a minus and a point.
        QTest::addColumn<bool>("update");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // the price afterwards, empty: nothing written
        for (const bool update : {false, true}) {
            const char *action = update ? "update" : "add";
            QTest::addRow("%s, minus alone", action) << update << QString("-") << QString();
            QTest::addRow("%s, point alone", action) << update << QString(".") << QString();
            QTest::addRow("%s, minus and point", action) << update << QString("-.") << QString();
            QTest::addRow("%s, minus, point, digit", action) << update << QString("-.5") << QString("-0.50");
            QTest::addRow("%s, trailing point", action) << update << QString("5.") << QString("5.00");
        }
    }
    void priceThatIsNoNumber()
    {
        QFETCH(bool, update);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TTestEnv env;
        QVERIFY(InsertProduct({0, "", "Bolt", "", Dec("2"), ""}));
        TfrmProduct w;
        auto *sgList = Child<QTableView>(&w, "sgList");
        auto *edtName = Child<QLineEdit>(&w, "edtName");
        auto *edtPrice = Child<QLineEdit>(&w, "edtPrice");
        auto *btnUpdate = Child<QPushButton>(&w, "btnUpdate");
        auto *btnAdd = Child<QPushButton>(&w, "btnAdd");
        auto *lblMsg = Child<TStatusLabel>(&w, "lblMsg");
        showActive(&w);
        // Update mode clicks the Bolt row; add mode types a new name, Nut.
        if (update)
            clickRow(sgList, 0);
        else
            edtName->setText("Nut");
        edtPrice->clear();
        // The text is typed key by key, so it passes through the price edit's key filter.
        QTest::keyClicks(edtPrice, typed);
        QCOMPARE(edtPrice->text(), typed); // the filter let every key through
        (update ? btnUpdate : btnAdd)->click();

        QVERIFY(env.prompts.shown.isEmpty()); // no database error report
        const QString row = update ? "Bolt" : "Nut";
        // printf formats the stored price to two decimals, so 5 compares as "5.00". The row is
        // looked up by name.
        const QStringList prices =
            GetFirstColumn("SELECT printf('%.2f', Price) FROM tb_Product WHERE Name = ?", {row});
        // A refused price keeps the focus and the typed text in the price edit and writes nothing:
        // Bolt keeps 2.00 and Nut is never added. Update stays enabled only in update mode, where
        // a row is still chosen.
        if (stored.isEmpty()) {
            QCOMPARE(message(lblMsg), QString("提示: 单价不是有效的数字"));
            QCOMPARE(QApplication::focusWidget(), edtPrice);
            QCOMPARE(edtPrice->text(), typed); // kept for mending
            QCOMPARE(prices, update ? QStringList("2.00") : QStringList());
            QCOMPARE(btnUpdate->isEnabled(), update);
        } else {
            QCOMPARE(message(lblMsg), QString(update ? "提示: 修改成功！" : "提示: 增加成功！"));
            QCOMPARE(prices, QStringList(stored));
        }
    }

    void productUnitAndRemarkLists()
    {
        TTestEnv env;
        // Units 个 and 箱 and remark 加急 are listed. Plain has empty unit and remark, Odd has a unit
        // and a remark outside the lists, and Known has listed ones. The product list shows Known,
        // Odd, Plain.
        for (const char *unit : {"个", "箱"})
            QVERIFY(InsertName(TNameList::ProductUnit, unit));
        QVERIFY(InsertName(TNameList::Remark, "加急"));
        QVERIFY(InsertProduct({0, "", "Plain", "", Dec("1"), ""}));
        QVERIFY(InsertProduct({0, "", "Odd", "桶", Dec("1"), "普通"}));
        QVERIFY(InsertProduct({0, "", "Known", "个", Dec("1"), "加急"}));
        TfrmProduct w;
        auto *cbUnit = Child<QComboBox>(&w, "cbUnit");
        auto *sgList = Child<QTableView>(&w, "sgList");
        auto *cbRemark = Child<QComboBox>(&w, "cbRemark");
        auto *btnUpdate = Child<QPushButton>(&w, "btnUpdate");
        auto *lblMsg = Child<TStatusLabel>(&w, "lblMsg");
        auto *edtName = Child<QLineEdit>(&w, "edtName");
        auto *edtPrice = Child<QLineEdit>(&w, "edtPrice");
        auto *imgRefreshProUnit = Child<QToolButton>(&w, "imgRefreshProUnit");
        auto *imgRefreshRemark = Child<QToolButton>(&w, "imgRefreshRemark");
        showActive(&w);
        // The combos hold their lists newest first, with nothing chosen, so the unit text is
        // empty.
        QCOMPARE(cbUnit->count(), 2);
        QCOMPARE(cbUnit->itemText(0), QString("箱")); // newest first, none chosen
        QCOMPARE(cbUnit->currentText(), QString());

        clickRow(sgList, 0);
        QCOMPARE(cbUnit->currentText(), QString("个"));
        QCOMPARE(cbRemark->currentText(), QString("加急"));
        // Not in the list: the first entry shows, and an update stores it.
        clickRow(sgList, 1);
        QCOMPARE(cbUnit->currentText(), QString("箱"));
        QCOMPARE(cbRemark->currentText(), QString("加急"));
        btnUpdate->click();
        QCOMPARE(message(lblMsg), QString("提示: 修改成功！"));
        QCOMPARE(GetFirstColumn("SELECT Unit || '|' || Remark FROM tb_Product WHERE Name = 'Odd'"),
                 QStringList("箱|加急"));
        // Empty unit and remark leave the combos empty.
        clickRow(sgList, 2);
        QCOMPARE(cbUnit->currentText(), QString());
        QCOMPARE(cbUnit->currentIndex(), -1);
        QCOMPARE(cbRemark->currentText(), QString());

        // A unit typed freely is stored as typed.
        edtName->setText("Free");
        edtPrice->setText("3");
        cbUnit->setEditText("桶");
        QTest::keyClick(cbUnit, Qt::Key_Return); // Enter in a combo presses 增加 too
        QCOMPARE(message(lblMsg), QString("提示: 增加成功！"));
        QCOMPARE(GetFirstColumn("SELECT Unit FROM tb_Product WHERE Name = 'Free'"), QStringList("桶"));
        // … and joins the unit list; a listed one does not come twice.
        QCOMPARE(GetProductUnitList(), QStringList({"个", "箱", "桶"}));

        // The refresh pictures read their list again, leaving nothing chosen.
        QVERIFY(InsertName(TNameList::ProductUnit, "包"));
        QVERIFY(InsertName(TNameList::Remark, "易碎"));
        QCOMPARE(cbUnit->count(), 2);
        QTest::mouseClick(imgRefreshProUnit, Qt::LeftButton);
        QCOMPARE(cbUnit->itemText(0), QString("包"));
        QCOMPARE(cbUnit->currentText(), QString());
        QCOMPARE(cbRemark->count(), 1);
        QTest::mouseClick(imgRefreshRemark, Qt::LeftButton);
        QCOMPARE(cbRemark->itemText(0), QString("易碎"));
    }

    void priceKeys_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        // "12.5.0" loses its second point and "a1B2 c+" keeps only the digits. A minus is taken
        // only as the first character of an empty box, so "5-" and "--1" lose a minus.
        QTest::newRow("digits and one point") << ""
                                              << "12.5.0"
                                              << "12.50";
        QTest::newRow("letters never") << ""
                                       << "a1B2 c+"
                                       << "12";
        QTest::newRow("minus into the empty box") << ""
                                                  << "-5"
                                                  << "-5";
        QTest::newRow("minus after a digit") << ""
                                             << "5-"
                                             << "5";
        QTest::newRow("second minus") << ""
                                      << "--1"
                                      << "-1";
        QTest::newRow("point after existing point") << "0.5"
                                                    << "."
                                                    << "0.5";
        // The whole text counts, not the caret or the selection.
        QTest::newRow("minus before existing text") << "12"
                                                    << "\x01-"
                                                    << "12";
        QTest::newRow("backspace") << "12"
                                   << "\b"
                                   << "1";
    }
    void priceKeys()
    {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        TTestEnv env;
        TfrmProduct w;
        auto *edtPrice = Child<QLineEdit>(&w, "edtPrice");
        showActive(&w);
        edtPrice->setText(start);
        edtPrice->setFocus();
        // '\x01' and '\b' in the typed text are markers for caret-home and Backspace. Every other
        // character is sent as its Latin-1 key.
        for (QChar c : typed) {
            if (c == QChar('\x01'))
                edtPrice->home(false); // caret to the front
            else if (c == QChar('\b'))
                QTest::keyClick(edtPrice, Qt::Key_Backspace);
            else
                QTest::keyClick(edtPrice, c.toLatin1());
        }
        QCOMPARE(edtPrice->text(), result);
    }

    void pricePasteAndCaretKeys()
    {
        TTestEnv env;
        TfrmProduct w;
        auto *edtPrice = Child<QLineEdit>(&w, "edtPrice");
        showActive(&w);
        // The pasted "12元" is refused as a whole, leaving the box empty rather than keeping "12".
        QApplication::clipboard()->setText("12元");
        edtPrice->setFocus();
        QTest::keyClick(edtPrice, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edtPrice->text(), QString());
        // Caret keys and Delete still edit.
        edtPrice->setText("123");
        // Home and Delete are not blocked by the filter, so "123" becomes "23".
        QTest::keyClick(edtPrice, Qt::Key_Home);
        QTest::keyClick(edtPrice, Qt::Key_Delete);
        QCOMPARE(edtPrice->text(), QString("23"));
    }

    // The base-data windows take the custom texts when created, and keep them in
    // their list headers; the status line and the list count take the words of
    // the language as the program sets them; pictures keep their own texts.
    void customTexts()
    {
        TTestEnv env;
        // The language is set before any window is built, because the windows take their texts
        // when they are created.
        SetCurrentLanguageName("English");
        TfrmProduct product;
        auto *btnAdd = Child<QPushButton>(&product, "btnAdd");
        auto *lblPrice = Child<QLabel>(&product, "lblPrice");
        auto *grpCtrl = Child<QGroupBox>(&product, "grpCtrl");
        auto *imgRefreshProUnit = Child<QToolButton>(&product, "imgRefreshProUnit");
        auto *lblMsg = Child<TStatusLabel>(&product, "lblMsg");
        auto *sgList = Child<QTableView>(&product, "sgList");
        auto *gbList = Child<QGroupBox>(&product, "gbList");
        QCOMPARE(product.windowTitle(), QString("Products"));
        QCOMPARE(btnAdd->text(), QString("Add"));
        QCOMPARE(lblPrice->text(), QString("Unit price"));
        QCOMPARE(grpCtrl->title(), QString("Edit"));
        QCOMPARE(imgRefreshProUnit->toolTip(), QString("刷新"));
        QCOMPARE(lblMsg->text(), QString("Note"));
        // The headers and the count title are read after showing, once the list has been read.
        product.show();
        QCOMPARE(headers(sgList),
                 QStringList({"No.", "ID", "Code", "Product", "Unit", "Unit price", "Remark"}));
        QCOMPARE(gbList->title(), QString("Products: 0")); // set by the program as it runs

        // Registry windows are created after the language change too, so they also carry English
        // texts.
        const auto customer = programWindow("TfrmCustomer");
        QCOMPARE(customer->windowTitle(), QString("Customers"));
        QCOMPARE(customer->findChild<QPushButton *>("btnRefreshStudent")->text(), QString("Refresh"));
        const auto remarks = programWindow("TfrmRemark");
        QCOMPARE(remarks->windowTitle(), QString("Remarks"));
        QCOMPARE(remarks->findChild<QLabel *>("lblName")->text(), QString("Name"));
    }

    void mainMenuOpensTheWindows_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::newRow("customers") << "mniCustomer"
                                   << "TfrmCustomer"
                                   << "客户信息";
        QTest::newRow("products") << "mniProduct"
                                  << "TfrmProduct"
                                  << "产品信息";
        QTest::newRow("units") << "mniProductUnit"
                               << "TfrmProductUnit"
                               << "产品单位";
        QTest::newRow("remarks") << "mniRemark"
                                 << "TfrmRemark"
                                 << "备注信息";
        QTest::newRow("directors") << "mniDirector"
                                   << "TfrmDirector"
                                   << "主管";
        QTest::newRow("storages") << "mniStorage"
                                  << "TfrmStorage"
                                  << "仓库";
        QTest::newRow("accounting") << "mniAccounting"
                                    << "TfrmAccounting"
                                    << "记账";
    }
    void mainMenuOpensTheWindows()
    {
        QFETCH(QString, action);
        QFETCH(QString, className);
        QFETCH(QString, caption);
        TTestEnv env;
        RegisterProgramWindows();
        // A user is set before the main window is built; cleanup clears it after the test.
        SetCurrentUser({"admin", "管理者", "管理员"});
        TfrmMain main;
        showActive(&main);
        main.findChild<QAction *>(action)->trigger();
        QWidget *window = ExistingWindow(className);
        QVERIFY(window && window->isVisible());
        // The menu opens the window as a child of the main window, and ExistingWindow finds it by
        // class name.
        QCOMPARE(window->parentWidget(), &main);
        QCOMPARE(window->windowTitle(), caption);
        // Closing only hides the window. A second trigger shows the same object again rather than
        // building a new one.
        window->close();
        QVERIFY(!window->isVisible());
        main.findChild<QAction *>(action)->trigger();
        QCOMPARE(ExistingWindow(className), window); // kept, shown again
        QVERIFY(window->isVisible());
    }

    // What is added here reaches the editor: customers after its refresh picture,
    // products at the next keystroke in a product cell.
    void additionsReachTheEditor()
    {
        TTestEnv env;
        RegisterProgramWindows();
        SetCurrentUser({"admin", "管理者", "管理员"});
        TfrmMain main;
        showActive(&main);
        main.findChild<QAction *>("mniCustomer")->trigger();
        auto *customers = qobject_cast<TfrmCustomer *>(ExistingWindow("TfrmCustomer"));
        QVERIFY(customers);
        Child<QLineEdit>(customers, "edtCustomerName")->setText("新客户");
        Child<QPushButton>(customers, "btnAdd")->click();
        main.findChild<QAction *>("mniProduct")->trigger();
        auto *products = qobject_cast<TfrmProduct *>(ExistingWindow("TfrmProduct"));
        QVERIFY(products);
        Child<QLineEdit>(products, "edtName")->setText("Widget 新");
        Child<QLineEdit>(products, "edtPrice")->setText("4");
        Child<QPushButton>(products, "btnAdd")->click();
        QCOMPARE(message(Child<TStatusLabel>(products, "lblMsg")), QString("提示: 增加成功！"));

        QComboBox *box = Child<QComboBox>(main.editor, "cbbCustomerName");
        // The editor's customer combo does not yet list the new customer; it appears only after
        // the refresh picture is clicked.
        QCOMPARE(box->findText("新客户"), -1);
        QTest::mouseClick(main.findChild<QToolButton *>("imgRefreshCustomer"), Qt::LeftButton);
        QVERIFY(box->findText("新客户") >= 0);

        // The main window is made active again after the product window was used, so that focus
        // can reach the editor grid.
        showActive(&main);
        QTableWidget *grid = Child<QTableWidget>(main.editor, "sgAdd");
        grid->setFocus();
        grid->setCurrentCell(0, 1);
        // The test expects the cell's line edit to take the focus as soon as the current cell
        // moves to column 1.
        auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(edit);
        // The lower-case "wid" is enough: the picker list opens with the one product, shown with
        // its price as "4.00".
        QTest::keyClicks(edit, "wid");
        TProductPickerModel *picker = Child<TProductPickerModel>(main.editor, "pickerModel");
        QVERIFY(Child<QTableView>(main.editor, "sgSelectProduct")->isVisible());
        QCOMPARE(picker->rowCount(), 1);
        QCOMPARE(picker->textAt(0, 2), QString("Widget 新"));
        QCOMPARE(picker->textAt(0, 4), QString("4.00"));
    }
};

// QTEST_MAIN builds a full QApplication, which the widgets, focus and clipboard here need.
QTEST_MAIN(TestBaseDataWindows)
#include "tst_basedata_windows.moc"
