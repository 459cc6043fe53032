#include "TestEnv.h"

#include "app/StatusLabel.h"
#include "app/WindowRegistry.h"
#include "app/ufrmMain.h"
#include "basedata/CustomerStore.h"
#include "config/Clock.h"
#include "config/IniHelper.h"
#include "delivery/DeliveryEditorTab.h"
#include "delivery/DeliveryListModel.h"
#include "delivery/DeliveryListTab.h"
#include "delivery/DeliveryStore.h"
#include "delivery/ProductPickerModel.h"
#include "delivery/ufrmDeliveryNO.h"
#include "store/ADOHelper.h"
#include "users/CurrentUser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

namespace {

void addProduct(const QString &code, const QString &name, const QString &unit, double price,
                const QString &remark)
{
    QVERIFY(InsertSql("INSERT INTO tb_Product (Code, Name, Unit, Price, Remark) VALUES (?, ?, ?, ?, ?)",
                      {code, name, unit, price, remark}));
}

// A main window as a user sees it after logging in.
struct TShownMain
{
    explicit TShownMain(const QString &power = "管理员")
    {
        SetCurrentUser({"admin", "管理者", power});
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    ~TShownMain() { ClearCurrentUser(); }

    TDeliveryEditorTab *editor() { return window.editor; }
    QTableWidget *grid() { return window.editor->sgAdd; }
    QString cell(int row, int column) { return grid()->item(row, column)->text(); }

    // Types into a line cell as a user does: the cell editor opens and takes the keys.
    QLineEdit *typeInto(int row, int column, const QString &text)
    {
        grid()->setFocus();
        if (grid()->currentRow() == row && grid()->currentColumn() == column)
            grid()->edit(grid()->model()->index(row, column));
        else
            grid()->setCurrentCell(row, column);
        auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!edit)
            return nullptr;
        edit->selectAll();
        QTest::keyClicks(edit, text);
        return edit;
    }

    TfrmMain window;
};

} // namespace

class TestEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { ClearCurrentUser(); }

    void pickerFollowsTypingAndTakesAProduct()
    {
        TTestEnv env;
        addProduct("AB1", "螺丝 M6", "个", 0.5, "镀锌");
        addProduct("X2", "xab 垫片", "包", 2, "");
        addProduct("Z3", "螺母", "个", 1, "");
        TShownMain main;
        QVERIFY(main.typeInto(0, 1, "ab"));
        QTableView *picker = main.editor()->sgSelectProduct;
        TProductPickerModel *model = main.editor()->pickerModel;
        QVERIFY(picker->isVisible());
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->textAt(0, 2), QString("xab 垫片")); // newest first
        QCOMPARE(model->textAt(1, 0), QString("2"));
        QCOMPARE(model->textAt(1, 4), QString("0.50"));

        picker->setCurrentIndex(model->index(1, 0));
        emit picker->clicked(model->index(1, 0));
        QVERIFY(!picker->isVisible());
        QCOMPARE(main.cell(0, 1), QString("螺丝 M6"));
        QCOMPARE(main.cell(0, 2), QString("个"));
        QCOMPARE(main.cell(0, 3), QString("1"));
        QCOMPARE(main.cell(0, 4), QString("0.50"));
        QCOMPARE(main.cell(0, 5), QString("0.50"));
        QCOMPARE(main.cell(0, 6), QString("镀锌"));
        QCOMPARE(main.editor()->edtTotalMoney->text(), QString("0.50"));
        QCOMPARE(main.editor()->edtTotalMoneyBig->text(), QString("零元伍角零分"));

        QTest::keyClick(main.grid(), Qt::Key_Escape);
        QVERIFY(!picker->isVisible());
    }

    void amountsAndTotalFollowKeystrokes()
    {
        TTestEnv env;
        TShownMain main;
        QVERIFY(main.typeInto(0, 3, "3"));
        QVERIFY(main.typeInto(0, 4, "0.125"));
        QCOMPARE(main.cell(0, 5), QString("0.39")); // 3 × 0.13: the price as stored
        QVERIFY(main.typeInto(1, 3, "1"));
        QVERIFY(main.typeInto(1, 4, "-"));
        QCOMPARE(main.cell(1, 5), QString()); // a lone minus is a price being typed
        QTest::keyClicks(QApplication::focusWidget(), "1");
        QCOMPARE(main.cell(1, 5), QString("-1.00"));
        QVERIFY(main.typeInto(1, 4, "1"));
        QCOMPARE(main.editor()->edtTotalMoney->text(), QString("1.39"));
        QCOMPARE(main.editor()->edtTotalMoneyBig->text(), QString("壹元叁角玖分"));
        QCOMPARE(main.cell(0, 4), QString("0.13")); // once left, the cell shows what is stored

        QLineEdit *quantity = main.typeInto(0, 3, "x.5a.");
        QCOMPARE(quantity->text(), QString(".5")); // letters and a second point are not taken
        QCOMPARE(main.cell(0, 5), QString("0.07"));

        QTest::keyClick(main.grid(), Qt::Key_Escape);
        main.grid()->setCurrentCell(0, 1);
        main.editor()->mnCleanSGInputClick();
        QCOMPARE(main.cell(0, 5), QString());
        QCOMPARE(main.editor()->edtTotalMoney->text(), QString("1.00"));
    }

    void enterInAProductCellAddsAndPrints()
    {
        TTestEnv env;
        addProduct("AB1", "螺丝", "个", 0.5, "");
        IniWriteString("Main", "Director", "老王");
        TShownMain main;
        QSignalSpy printed(main.editor(), &TDeliveryEditorTab::printRequested);
        const QString number = main.editor()->edtDeliveryNO->text();
        main.editor()->cbbCustomerName->setEditText("新客户");
        QVERIFY(main.typeInto(0, 3, "2"));
        QVERIFY(main.typeInto(0, 4, "1.5"));
        QLineEdit *product = main.typeInto(0, 1, "ab");
        QVERIFY(main.editor()->sgSelectProduct->isVisible());
        QTest::keyClick(product, Qt::Key_Return);

        QCOMPARE(printed.count(), 1);
        QCOMPARE(printed.first().first().toString(), number);
        const auto note = LoadDeliveryNote(number);
        QVERIFY(note);
        QCOMPARE(note->Lines.size(), 1);
        QCOMPARE(note->Lines[0].Product, QString("ab")); // Enter stored; it took no product
        QCOMPARE(note->Director, QString("老王"));
        QCOMPARE(note->CreateRealName, QString("管理者"));
        QVERIFY(CustomerExists("新客户"));

        // The list shows it first, the number advanced, the editor is clear but for the names.
        QCOMPARE(main.window.list->model->deliveryNOAt(0), number);
        QCOMPARE(main.window.list->currentDeliveryNO(), number);
        QCOMPARE(main.window.pgc1->tabText(1), QString("【送货单记录：1】"));
        QVERIFY(main.editor()->edtDeliveryNO->text() != number);
        QCOMPARE(main.cell(0, 1), QString());
        QCOMPARE(main.editor()->cbbCustomerName->currentText(), QString());
        QCOMPARE(main.window.findChild<QComboBox *>("cbbDirector")->currentText(), QString("老王"));
    }

    void rowsWithGapsAndABadNumber()
    {
        TTestEnv env;
        TShownMain main;
        for (int row : {0, 2, 6}) {
            QVERIFY(main.typeInto(row, 3, "1"));
            QVERIFY(main.typeInto(row, 4, "12.5"));
        }
        QTest::keyClick(main.grid(), Qt::Key_Escape);
        const QString number = main.editor()->edtDeliveryNO->text();
        main.grid()->item(2, 3)->setText("."); // left half-typed
        main.editor()->btnOnlyAdd->click();
        QCOMPARE(env.prompts.shown.size(), 1);
        QVERIFY(env.prompts.shown[0].text.contains("第 3 行"));
        QVERIFY(!DeliveryNOExists(number));
        QCOMPARE(main.editor()->edtDeliveryNO->text(), number); // not advanced

        main.grid()->item(2, 3)->setText("1");
        main.editor()->btnOnlyAdd->click();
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
        QComboBox *box = main.editor()->cbbCustomerName;
        box->setEditText("zs");
        QCOMPARE(box->currentText(), QString("张氏五金"));
        QCOMPARE(main.window.findChild<QLineEdit *>("edtCustomerAddress")->text(), QString("广州"));
        box->setEditText("DUP");
        QCOMPARE(box->currentText(), QString("DUP"));
        QCOMPARE(main.window.findChild<QLineEdit *>("edtCustomerRealName")->text(), QString("张三"));
        main.editor()->CleanDelivery();
        QCOMPARE(main.window.findChild<QLineEdit *>("edtCustomerRealName")->text(), QString());
    }

    void ordinaryUsersCannotChangeOrDelete()
    {
        TTestEnv env;
        TDeliveryNote note;
        note.DeliveryNO = "K1";
        note.DeliveryDate = QDateTime::currentDateTime();
        QVERIFY(AddDeliveryNote(note));
        TShownMain main("普通用户");
        main.window.list->sgList->selectRow(0);
        main.window.list->sgListDblClick();
        main.window.list->mniDeleteDeliveryClick();
        main.window.list->mniDeleteAllDeliveryClick();
        QCOMPARE(env.prompts.texts(), (QStringList{"只有管理员才能修改送货单！", "只有管理员才能删除送货单！",
                                                   "只有管理员才能删除送货单！"}));
        QVERIFY(DeliveryNOExists("K1"));
        QVERIFY(!main.editor()->btnEdit->isEnabled());
    }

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
        today.Lines = {{"钉子", "盒", 250, 120, 300, "备注"}};
        today.TotalMoney = 300;
        QVERIFY(AddDeliveryNote(today));
        IniWriteString("Main", "UpdateCurTime", "0");

        TShownMain main;
        main.window.list->sgList->selectRow(1);
        QCOMPARE(main.window.list->currentDeliveryNO(), QString("OLD"));
        main.window.list->sgList->selectRow(0);
        main.window.list->sgListDblClick();
        QCOMPARE(main.window.pgc1->currentIndex(), 0);
        QVERIFY(main.editor()->btnEdit->isEnabled());
        QCOMPARE(main.editor()->edtDeliveryNO->text(), QString("T1"));
        QCOMPARE(main.cell(0, 3), QString("2.5"));
        QCOMPARE(main.cell(0, 4), QString("1.20"));
        QCOMPARE(main.window.findChild<QTimeEdit *>("stmpckrDeliveryTime")->time(), QTime(0, 0));

        main.grid()->item(0, 1)->setText("长钉子");
        main.editor()->btnEdit->click();
        QVERIFY(!main.editor()->btnEdit->isEnabled());
        QCOMPARE(LoadDeliveryNote("T1")->Lines[0].Product, QString("长钉子"));
        QCOMPARE(main.window.list->model->deliveryNOAt(0), QString("T1"));

        main.window.list->cbbListFilter->setCurrentIndex(1);
        QCOMPARE(IniReadInteger("Main", "DeliveryListFilter", -1), 1);
        QCOMPARE(main.window.pgc1->tabText(1), QString("【送货单记录：1】"));
        env.prompts.confirmAnswers.enqueue(true);
        main.window.list->mniDeleteAllDeliveryClick();
        QVERIFY(!DeliveryNOExists("T1"));
        QVERIFY(DeliveryNOExists("OLD"));
        QCOMPARE(main.window.pgc1->tabText(1), QString("【送货单记录：0】"));
    }

    void clockFollowsWhenTicked()
    {
        TTestEnv env;
        TShownMain main;
        auto *check = main.window.findChild<QCheckBox *>("chkUpdateCurTime");
        QVERIFY(check->isChecked());
        Clock::setFixed(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
        main.editor()->tmrUpdateCurTimeTimer();
        QCOMPARE(main.window.findChild<QDateEdit *>("edtDeliveryDate")->date(), QDate(2027, 1, 2));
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
        RegisterProgramWindows();
        TShownMain main;
        main.window.findChild<QAction *>("mniDeliveryNO")->trigger();
        auto *window = qobject_cast<TfrmDeliveryNO *>(ExistingWindow("TfrmDeliveryNO"));
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->edtNOPreDate->text(), QString("261213"));
        QVERIFY(window->chkNOPreDate->isChecked()); // the shipped settings: date on, no prefix
        QVERIFY(!window->chkNOPreCustom->isChecked());
        window->chkNOPreCustom->click();
        window->edtNOPreCustom->setText(" B ");
        window->edtBeginNum->clear();
        QTest::keyClicks(window->edtBeginNum, "0a07");
        QCOMPARE(window->lblPreview->text(), QString("B261213007"));

        window->btnSave->click();
        QCOMPARE(main.editor()->edtDeliveryNO->text(), QString("B261213007"));
        QCOMPARE(window->lblMsg->text(), QString("提示: 保存成功！"));

        window->edtBeginNum->clear();
        window->btnSave->click();
        QCOMPARE(window->lblMsg->text(), QString("提示: 起始数不能为空！"));
        QCOMPARE(IniReadString("Main", "DeliveryNOBeginNum", ""), QString("007"));

        window->chkNOPreCustom->click();
        window->edtBeginNum->setText("1");
        window->btnSave->click();
        QCOMPARE(IniReadString("Main", "DeliveryNOPreCustom", "x"), QString());
        window->hide();
        window->show();
        QVERIFY(!window->chkNOPreCustom->isChecked());
        QVERIFY(window->edtNOPreCustom->text().isEmpty());
    }

    void statusMessageCountdown()
    {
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

        TStatusLabel running("提示:", false);
        for (int i = 0; i < 3; ++i)
            running.tick();
        running.showMessage("保存成功！");
        running.tick();
        running.tick();
        QCOMPARE(running.text(), QString("提示:")); // gone when the running countdown ends
    }
};

QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
