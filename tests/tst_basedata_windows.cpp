#include "TestEnv.h"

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
    grid->scrollTo(grid->model()->index(row, 0));
    const QRect cell = grid->visualRect(grid->model()->index(row, grid->model()->columnCount() - 1));
    QVERIFY(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

QString cellText(QTableView *grid, int row, int column)
{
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
    return grid->model()->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
           Qt::AlignHorizontal_Mask;
}

QString message(TStatusLabel *label)
{
    return label->text();
}

void ticks(TStatusLabel *label, int count)
{
    for (int i = 0; i < count; ++i)
        label->tick();
}

// A window of the registry, owned by the test.
std::unique_ptr<QWidget> programWindow(const QString &className)
{
    RegisterProgramWindows();
    return std::unique_ptr<QWidget>(WindowNamed(className, nullptr));
}

} // namespace

class TestBaseDataWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ClearCurrentUser(); }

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
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(headers(w->sgList), QStringList({"序号", "ID", header}));
        QVERIFY(w->sgList->isColumnHidden(1));
        QCOMPARE(w->sgList->columnWidth(0), numberWidth);
        QCOMPARE(w->sgList->columnWidth(2), nameWidth);
        QVERIFY(!w->btnUpdate->isEnabled());
        QVERIFY(!w->btnDelete->isEnabled());
        showActive(w);
        QCOMPARE(w->gbList->title(), QString("记录总数: 0"));
        QCOMPARE(w->sgList->model()->rowCount(), 0);

        // Add: trimmed; refused when empty or blank, or a duplicate in any letter case.
        w->edtName->setText("  Box  ");
        w->btnAdd->click();
        QCOMPARE(message(w->lblMsg), QString("提示: 增加成功！"));
        QCOMPARE(GetFirstColumn("SELECT Name FROM " + table), QStringList("Box"));
        QCOMPARE(w->gbList->title(), QString("记录总数: 1"));
        QVERIFY(w->edtName->text().isEmpty());
        QCOMPARE(horizontalAlignment(w->sgList, 0), centred ? Qt::AlignHCenter : Qt::AlignLeft);
        QCOMPARE(horizontalAlignment(w->sgList, 2), Qt::AlignLeft);
        w->edtName->setText(" \t ");
        w->btnAdd->click();
        QCOMPARE(message(w->lblMsg), QString("提示: 请填写名称！"));
        QCOMPARE(QApplication::focusWidget(), w->edtName);
        w->edtName->setText("BOX");
        w->btnAdd->click();
        QCOMPARE(message(w->lblMsg), QString("提示: 名称已存在: BOX"));
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM " + table).toInt(), 1);
        // Enter in the edit presses 增加.
        w->edtName->setText("Crate");
        QTest::keyClick(w->edtName, Qt::Key_Return);
        QCOMPARE(message(w->lblMsg), QString("提示: 增加成功！"));
        QCOMPARE(column(w->sgList, 2), QStringList({"Crate", "Box"})); // newest first
        QCOMPARE(column(w->sgList, 0), QStringList({"1", "2"}));

        // Update: a click takes the row over; a name that exists is accepted.
        clickRow(w->sgList, 1);
        QCOMPARE(w->edtName->text(), QString("Box"));
        QVERIFY(w->btnUpdate->isEnabled() && w->btnDelete->isEnabled());
        w->edtName->setText("Crate");
        w->btnUpdate->click();
        QCOMPARE(message(w->lblMsg), QString("提示: 修改成功！"));
        QCOMPARE(column(w->sgList, 2), QStringList({"Crate", "Crate"}));
        QVERIFY(w->edtName->text().isEmpty());
        QCOMPARE(w->btnUpdate->isEnabled(), !disableAfterChange);
        QCOMPARE(w->btnDelete->isEnabled(), !disableAfterChange);

        // 清空 empties the edit only; delete acts on the row clicked last, without a question.
        clickRow(w->sgList, 0);
        const QString newest = cellText(w->sgList, 0, 1);
        w->btnClean->click();
        QVERIFY(w->edtName->text().isEmpty());
        QVERIFY(w->btnDelete->isEnabled());
        w->btnUpdate->click();
        QCOMPARE(message(w->lblMsg), QString("提示: 请填写名称！"));
        w->btnDelete->click();
        QCOMPARE(message(w->lblMsg), QString("提示: 删除成功！"));
        QVERIFY(env.prompts.shown.isEmpty());
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM " + table + " WHERE ID = ?", {newest}).toInt(), 0);
        QCOMPARE(w->gbList->title(), QString("记录总数: 1"));
        QCOMPARE(w->btnDelete->isEnabled(), !disableAfterChange);
        if (!disableAfterChange) {
            // The buttons still mean the deleted row.
            w->btnDelete->click();
            QCOMPARE(message(w->lblMsg), QString("提示: 删除失败！"));
            w->edtName->setText("x");
            w->btnUpdate->click();
            QCOMPARE(message(w->lblMsg), QString("提示: 修改失败！"));
            QCOMPARE(GetFirstColumn("SELECT Name FROM " + table), QStringList("Crate"));
        }

        // A message stays 4 to 5 seconds; each action starts the countdown anew.
        ticks(w->lblMsg, 3);
        w->edtName->clear();
        w->btnAdd->click();
        ticks(w->lblMsg, 4);
        QCOMPARE(message(w->lblMsg), QString("提示: 请填写名称！"));
        ticks(w->lblMsg, 1);
        QCOMPARE(message(w->lblMsg), QString("提示"));

        // Escape hides the window; it is kept and reads its table again when shown.
        QTest::keyClick(w->edtName, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QVERIFY(InsertName(*NameListOfTable(table), "Bag"));
        w->show();
        QCOMPARE(w->gbList->title(), QString("记录总数: 2"));
        QCOMPARE(cellText(w->sgList, 0, 2), QString("Bag"));
    }

    void customerWindow()
    {
        TTestEnv env;
        const auto owned = programWindow("TfrmCustomer");
        auto *w = qobject_cast<TfrmCustomer *>(owned.get());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("客户信息"));
        QCOMPARE(headers(w->sgList),
                 QStringList({"序号", "ID", "助记码", "客户名称", "联系人", "客户电话", "送货地址"}));
        QVERIFY(w->sgList->isColumnHidden(1));
        const QList<int> widths = {60, 0, 80, 200, 100, 120, 300};
        for (int c : {0, 2, 3, 4, 5, 6})
            QCOMPARE(w->sgList->columnWidth(c), widths[c]);
        QCOMPARE(message(w->lblMsg), QString("提示"));
        showActive(w);
        QCOMPARE(w->gbList->title(), QString("客户总数: 0"));

        // A click into the empty list does nothing.
        QTest::mouseClick(w->sgList->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(!w->btnUpdate->isEnabled() && !w->btnDelete->isEnabled());

        // No field is required: a customer without a name is taken once.
        w->btnAdd->click();
        QCOMPARE(message(w->lblMsg), QString("提示: 增加成功！"));
        w->edtPhone->setText("138");
        w->btnAdd->click();
        QCOMPARE(message(w->lblMsg), QString("提示: 客户名称已存在！"));
        QCOMPARE(w->gbList->title(), QString("客户总数: 1"));

        // Apostrophes are stored as typed; the other fields are trimmed too.
        w->edtCode->setText(" o'b ");
        w->edtCustomerName->setText(" O'Brien ");
        w->edtRealName->setText("Tom 'T'");
        w->edtPhone->setText("0755 ");
        w->edtAddress->setText("1 'A' Road");
        QTest::keyClick(w->edtAddress, Qt::Key_Enter);
        QCOMPARE(message(w->lblMsg), QString("提示: 增加成功！"));
        QCOMPARE(GetFirstColumn("SELECT Code || '|' || CustomerName || '|' || CustomerRealName || '|' || "
                                "CustomerPhone || '|' || CustomerAddress FROM tb_Customer ORDER BY id DESC"),
                 QStringList({"o'b|O'Brien|Tom 'T'|0755|1 'A' Road", "||||"}));
        for (QLineEdit *edit : {w->edtCode, w->edtCustomerName, w->edtRealName, w->edtPhone, w->edtAddress})
            QVERIFY(edit->text().isEmpty());
        w->edtCustomerName->setText("o'BRIEN");
        w->btnAdd->click();
        QCOMPARE(message(w->lblMsg), QString("提示: 客户名称已存在！"));

        // Update without a duplicate check; the buttons stay enabled.
        clickRow(w->sgList, 0);
        QCOMPARE(w->edtCustomerName->text(), QString("O'Brien"));
        QCOMPARE(w->edtAddress->text(), QString("1 'A' Road"));
        QVERIFY(w->btnUpdate->isEnabled() && w->btnDelete->isEnabled());
        const QString obrien = cellText(w->sgList, 0, 1);
        w->edtCustomerName->clear(); // the name of the other customer
        w->btnUpdate->click();
        QCOMPARE(message(w->lblMsg), QString("提示: 修改成功！"));
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_Customer WHERE CustomerName = ''").toInt(), 2);
        QVERIFY(w->edtCode->text().isEmpty());
        QVERIFY(w->btnUpdate->isEnabled() && w->btnDelete->isEnabled());

        // After a delete the buttons still mean the deleted row.
        w->btnDelete->click();
        QCOMPARE(message(w->lblMsg), QString("提示: 删除成功！"));
        QCOMPARE(GetFirstValue("SELECT COUNT(*) FROM tb_Customer WHERE id = ?", {obrien}).toInt(), 0);
        QCOMPARE(w->gbList->title(), QString("客户总数: 1"));
        QVERIFY(w->btnDelete->isEnabled());
        w->btnDelete->click();
        QCOMPARE(message(w->lblMsg), QString("提示: 删除失败！"));
        w->btnUpdate->click();
        QCOMPARE(message(w->lblMsg), QString("提示: 修改失败！"));
        QVERIFY(env.prompts.shown.isEmpty());

        // 刷新 reads the list again and leaves the edits alone.
        w->edtCode->setText("abc");
        QVERIFY(InsertCustomer({0, "", "Elsewhere", "", "", ""}));
        w->btnRefreshStudent->click();
        QCOMPARE(w->gbList->title(), QString("客户总数: 2"));
        QCOMPARE(cellText(w->sgList, 0, 3), QString("Elsewhere"));
        QCOMPARE(w->edtCode->text(), QString("abc"));

        // Enter presses the focused button rather than 增加.
        w->btnClean->setFocus();
        QTest::keyClick(w->btnClean, Qt::Key_Return);
        QVERIFY(w->edtCode->text().isEmpty());
        QCOMPARE(w->gbList->title(), QString("客户总数: 2"));

        // Moving through the list with the keys acts like a click.
        clickRow(w->sgList, 0);
        QCOMPARE(w->edtCustomerName->text(), QString("Elsewhere"));
        QTest::keyClick(w->sgList, Qt::Key_Down);
        QCOMPARE(w->edtCustomerName->text(), QString()); // the customer without a name

        // The idle text has a colon.
        ticks(w->lblMsg, 5);
        QCOMPARE(message(w->lblMsg), QString("提示:"));
    }

    void productChecksAndMessages()
    {
        TTestEnv env;
        TfrmProduct w;
        QCOMPARE(w.windowTitle(), QString("产品信息"));
        QCOMPARE(headers(w.sgList),
                 QStringList({"序号", "ID", "助记码", "产品名称", "单位", "单价", "备注"}));
        QVERIFY(w.sgList->isColumnHidden(1));
        const QList<int> widths = {60, 0, 100, 300, 100, 120, 180};
        for (int c : {0, 2, 3, 4, 5, 6})
            QCOMPARE(w.sgList->columnWidth(c), widths[c]);
        showActive(&w);
        QCOMPARE(w.gbList->title(), QString("产品总数: 0"));

        w.btnAdd->click();
        QCOMPARE(message(w.lblMsg), QString("提示: 请填写名称！"));
        QCOMPARE(QApplication::focusWidget(), w.edtName);
        w.edtName->setText("Bolt");
        w.edtPrice->setText("  ");
        w.btnAdd->click();
        QCOMPARE(message(w.lblMsg), QString("提示: 请填写单价！"));
        QCOMPARE(QApplication::focusWidget(), w.edtPrice);

        // A unit typed with blanks is stored with them; the rest is trimmed.
        w.edtCode->setText(" B1 ");
        w.edtPrice->setText("2.5");
        w.cbUnit->setEditText("  箱 ");
        w.cbRemark->setEditText(" 加急 ");
        w.btnAdd->click();
        QCOMPARE(message(w.lblMsg), QString("提示: 增加成功！"));
        QCOMPARE(GetFirstColumn("SELECT Code || '|' || Name || '|' || Unit || '|' || Price || '|' || Remark "
                                "FROM tb_Product"),
                 QStringList("B1|Bolt|  箱 |2.5|加急"));
        QCOMPARE(w.gbList->title(), QString("产品总数: 1"));
        QVERIFY(w.edtName->text().isEmpty() && w.edtPrice->text().isEmpty() && w.edtCode->text().isEmpty());
        QCOMPARE(w.cbUnit->currentText(), QString("  箱 ")); // the combos keep their text
        QCOMPARE(cellText(w.sgList, 0, 5), QString("2.50"));
        QCOMPARE(horizontalAlignment(w.sgList, 5), Qt::AlignRight);
        QCOMPARE(horizontalAlignment(w.sgList, 4), Qt::AlignHCenter);
        QCOMPARE(horizontalAlignment(w.sgList, 3), Qt::AlignLeft);

        w.edtName->setText("BOLT");
        w.edtPrice->setText("1");
        w.btnAdd->click();
        QCOMPARE(message(w.lblMsg), QString("提示: 产品名称已存在！"));

        // After an update or a delete both buttons wait for the next click.
        clickRow(w.sgList, 0);
        QCOMPARE(w.edtPrice->text(), QString("2.50"));
        w.edtName->setText("Nut"); // the name of another product would do as well
        w.btnUpdate->click();
        QCOMPARE(message(w.lblMsg), QString("提示: 修改成功！"));
        QVERIFY(!w.btnUpdate->isEnabled() && !w.btnDelete->isEnabled());
        clickRow(w.sgList, 0);
        QCOMPARE(w.edtName->text(), QString("Nut"));
        w.btnDelete->click();
        QCOMPARE(message(w.lblMsg), QString("提示: 删除成功！"));
        QVERIFY(!w.btnUpdate->isEnabled() && !w.btnDelete->isEnabled());
        QCOMPARE(w.gbList->title(), QString("产品总数: 0"));
    }

    // The key filter lets "-", "." and "-." through on their way to a number; as
    // a whole they are no price, and the window says so before anything is written.
    void priceThatIsNoNumber_data()
    {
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
        showActive(&w);
        if (update)
            clickRow(w.sgList, 0);
        else
            w.edtName->setText("Nut");
        w.edtPrice->clear();
        QTest::keyClicks(w.edtPrice, typed);
        QCOMPARE(w.edtPrice->text(), typed); // the filter let every key through
        (update ? w.btnUpdate : w.btnAdd)->click();

        QVERIFY(env.prompts.shown.isEmpty()); // no database error report
        const QString row = update ? "Bolt" : "Nut";
        const QStringList prices =
            GetFirstColumn("SELECT printf('%.2f', Price) FROM tb_Product WHERE Name = ?", {row});
        if (stored.isEmpty()) {
            QCOMPARE(message(w.lblMsg), QString("提示: 单价不是有效的数字"));
            QCOMPARE(QApplication::focusWidget(), w.edtPrice);
            QCOMPARE(w.edtPrice->text(), typed); // kept for mending
            QCOMPARE(prices, update ? QStringList("2.00") : QStringList());
            QCOMPARE(w.btnUpdate->isEnabled(), update);
        } else {
            QCOMPARE(message(w.lblMsg), QString(update ? "提示: 修改成功！" : "提示: 增加成功！"));
            QCOMPARE(prices, QStringList(stored));
        }
    }

    void productUnitAndRemarkLists()
    {
        TTestEnv env;
        for (const char *unit : {"个", "箱"})
            QVERIFY(InsertName(TNameList::ProductUnit, unit));
        QVERIFY(InsertName(TNameList::Remark, "加急"));
        QVERIFY(InsertProduct({0, "", "Plain", "", Dec("1"), ""}));
        QVERIFY(InsertProduct({0, "", "Odd", "桶", Dec("1"), "普通"}));
        QVERIFY(InsertProduct({0, "", "Known", "个", Dec("1"), "加急"}));
        TfrmProduct w;
        showActive(&w);
        QCOMPARE(w.cbUnit->count(), 2);
        QCOMPARE(w.cbUnit->itemText(0), QString("箱")); // newest first, none chosen
        QCOMPARE(w.cbUnit->currentText(), QString());

        clickRow(w.sgList, 0);
        QCOMPARE(w.cbUnit->currentText(), QString("个"));
        QCOMPARE(w.cbRemark->currentText(), QString("加急"));
        // Not in the list: the first entry shows, and an update stores it.
        clickRow(w.sgList, 1);
        QCOMPARE(w.cbUnit->currentText(), QString("箱"));
        QCOMPARE(w.cbRemark->currentText(), QString("加急"));
        w.btnUpdate->click();
        QCOMPARE(message(w.lblMsg), QString("提示: 修改成功！"));
        QCOMPARE(GetFirstColumn("SELECT Unit || '|' || Remark FROM tb_Product WHERE Name = 'Odd'"),
                 QStringList("箱|加急"));
        // Empty unit and remark leave the combos empty.
        clickRow(w.sgList, 2);
        QCOMPARE(w.cbUnit->currentText(), QString());
        QCOMPARE(w.cbUnit->currentIndex(), -1);
        QCOMPARE(w.cbRemark->currentText(), QString());

        // A unit typed freely is stored as typed.
        w.edtName->setText("Free");
        w.edtPrice->setText("3");
        w.cbUnit->setEditText("桶");
        QTest::keyClick(w.cbUnit, Qt::Key_Return); // Enter in a combo presses 增加 too
        QCOMPARE(message(w.lblMsg), QString("提示: 增加成功！"));
        QCOMPARE(GetFirstColumn("SELECT Unit FROM tb_Product WHERE Name = 'Free'"), QStringList("桶"));

        // The refresh pictures read their list again, leaving nothing chosen.
        QVERIFY(InsertName(TNameList::ProductUnit, "包"));
        QVERIFY(InsertName(TNameList::Remark, "易碎"));
        QCOMPARE(w.cbUnit->count(), 2);
        QTest::mouseClick(w.imgRefreshProUnit, Qt::LeftButton);
        QCOMPARE(w.cbUnit->itemText(0), QString("包"));
        QCOMPARE(w.cbUnit->currentText(), QString());
        QCOMPARE(w.cbRemark->count(), 1);
        QTest::mouseClick(w.imgRefreshRemark, Qt::LeftButton);
        QCOMPARE(w.cbRemark->itemText(0), QString("易碎"));
    }

    void priceKeys_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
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
        showActive(&w);
        w.edtPrice->setText(start);
        w.edtPrice->setFocus();
        for (QChar c : typed) {
            if (c == QChar('\x01'))
                w.edtPrice->home(false); // caret to the front
            else if (c == QChar('\b'))
                QTest::keyClick(w.edtPrice, Qt::Key_Backspace);
            else
                QTest::keyClick(w.edtPrice, c.toLatin1());
        }
        QCOMPARE(w.edtPrice->text(), result);
    }

    void pricePasteAndCaretKeys()
    {
        TTestEnv env;
        TfrmProduct w;
        showActive(&w);
        QApplication::clipboard()->setText("12元");
        w.edtPrice->setFocus();
        QTest::keyClick(w.edtPrice, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.edtPrice->text(), QString());
        // Caret keys and Delete still edit.
        w.edtPrice->setText("123");
        QTest::keyClick(w.edtPrice, Qt::Key_Home);
        QTest::keyClick(w.edtPrice, Qt::Key_Delete);
        QCOMPARE(w.edtPrice->text(), QString("23"));
    }

    // The base-data windows take the custom texts when created, and keep them in
    // their list headers; the status line and the list count take the words of
    // the language as the program sets them; pictures keep their own texts.
    void customTexts()
    {
        TTestEnv env;
        SetCurrentLanguageName("English");
        TfrmProduct product;
        QCOMPARE(product.windowTitle(), QString("Products"));
        QCOMPARE(product.btnAdd->text(), QString("Add"));
        QCOMPARE(product.lblPrice->text(), QString("Unit price"));
        QCOMPARE(product.grpCtrl->title(), QString("Edit"));
        QCOMPARE(product.imgRefreshProUnit->toolTip(), QString("刷新"));
        QCOMPARE(product.lblMsg->text(), QString("Note"));
        product.show();
        QCOMPARE(headers(product.sgList),
                 QStringList({"No.", "ID", "Code", "Product", "Unit", "Unit price", "Remark"}));
        QCOMPARE(product.gbList->title(), QString("Products: 0")); // set by the program as it runs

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
        SetCurrentUser({"admin", "管理者", "管理员"});
        TfrmMain main;
        showActive(&main);
        main.findChild<QAction *>(action)->trigger();
        QWidget *window = ExistingWindow(className);
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->parentWidget(), &main);
        QCOMPARE(window->windowTitle(), caption);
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
        customers->edtCustomerName->setText("新客户");
        customers->btnAdd->click();
        main.findChild<QAction *>("mniProduct")->trigger();
        auto *products = qobject_cast<TfrmProduct *>(ExistingWindow("TfrmProduct"));
        QVERIFY(products);
        products->edtName->setText("Widget 新");
        products->edtPrice->setText("4");
        products->btnAdd->click();
        QCOMPARE(message(products->lblMsg), QString("提示: 增加成功！"));

        QComboBox *box = main.editor->cbbCustomerName;
        QCOMPARE(box->findText("新客户"), -1);
        QTest::mouseClick(main.findChild<QToolButton *>("imgRefreshCustomer"), Qt::LeftButton);
        QVERIFY(box->findText("新客户") >= 0);

        showActive(&main);
        QTableWidget *grid = main.editor->sgAdd;
        grid->setFocus();
        grid->setCurrentCell(0, 1);
        auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(edit);
        QTest::keyClicks(edit, "wid");
        TProductPickerModel *picker = main.editor->pickerModel;
        QVERIFY(main.editor->sgSelectProduct->isVisible());
        QCOMPARE(picker->rowCount(), 1);
        QCOMPARE(picker->textAt(0, 2), QString("Widget 新"));
        QCOMPARE(picker->textAt(0, 4), QString("4.00"));
    }
};

QTEST_MAIN(TestBaseDataWindows)
#include "tst_basedata_windows.moc"
