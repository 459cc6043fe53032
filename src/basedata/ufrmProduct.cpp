/*
 * The product window builds on TfrmBaseForm's frame-only constructor. It adds price, code, unit
 * and remark fields to editGrid, hands its list model to setList and ends with FormCreate. Each
 * show fills the unit and remark boxes from their name lists and then reads the products. An event
 * filter checks every key typed into the price. 增加 and 修改 go through CheckInput, which also parses
 * the price. 删除 goes through DeleteListed, which turns 修改 and 删除 off after a success.
 */
#include "basedata/ufrmProduct.h"
#include "config/LanguageHelper.h"

#include "basedata/ProductStore.h"
#include "widgets/ComboHelper.h"
#include "widgets/StatusLabel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

using namespace BaseDataWindow;

namespace {

// The list's column numbers; ColID (1) is the key column, which the list grid hides.
enum Column { ColNo, ColID, ColCode, ColName, ColUnit, ColPrice, ColRemark };

// The box is editable with NoInsert, so typed text stays as currentText without becoming an item;
// a unit or remark missing from the list can still be saved.
QComboBox *nameBox(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// A character may go into the price when it is a digit, the first ".", or a
// "-" typed into an empty box; backspace always.
bool priceCharAllowed(const QString &text, QChar c)
{
    // The check looks at the whole text before the key, not at the caret. For text "12", "." is
    // allowed, giving "12.", and a second "." is refused. "-" passes only into an empty box, so
    // "-" and then "." give "-.".
    if (c == QLatin1Char('\b') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
        return true;
    if (c == QLatin1Char('.'))
        return !text.contains(QLatin1Char('.'));
    if (c == QLatin1Char('-'))
        return text.isEmpty();
    return false;
}

} // namespace

TfrmProduct::TfrmProduct(QWidget *parent) : TfrmBaseForm(parent)
{
    setObjectName(QStringLiteral("frmProduct"));
    setWindowTitle(QStringLiteral("产品信息"));

    edtPrice = new QLineEdit(grpCtrl);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    edtPrice->setAttribute(Qt::WA_InputMethodEnabled, false); // every character passes the key filter
    // The filter is what lets eventFilter check price keys before the edit sees them.
    edtPrice->installEventFilter(this);
    lblPrice = FieldLabel(grpCtrl, QStringLiteral("lblPrice"), QStringLiteral("单价"), edtPrice);
    edtCode = new QLineEdit(grpCtrl);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    lblCode = FieldLabel(grpCtrl, QStringLiteral("lblCode"), QStringLiteral("助记码"), edtCode);
    cbUnit = nameBox(grpCtrl, QStringLiteral("cbUnit"));
    lblUnit = FieldLabel(grpCtrl, QStringLiteral("lblUnit"), QStringLiteral("单位"), cbUnit);
    imgRefreshProUnit = RefreshPicture(grpCtrl, QStringLiteral("imgRefreshProUnit"));
    cbRemark = nameBox(grpCtrl, QStringLiteral("cbRemark"));
    lbl1 = FieldLabel(grpCtrl, QStringLiteral("lbl1"), QStringLiteral("备注"), cbRemark);
    imgRefreshRemark = RefreshPicture(grpCtrl, QStringLiteral("imgRefreshRemark"));

    // Price and code fill row 1, unit and remark row 2, each as label then field; the combos share
    // their cells with their refresh buttons.
    editGrid->addWidget(lblPrice, 1, 0);
    editGrid->addWidget(edtPrice, 1, 1);
    editGrid->addWidget(lblCode, 1, 2);
    editGrid->addWidget(edtCode, 1, 3);
    auto *unitRow = new QHBoxLayout;
    unitRow->addWidget(cbUnit, 1);
    unitRow->addWidget(imgRefreshProUnit);
    auto *remarkRow = new QHBoxLayout;
    remarkRow->addWidget(cbRemark, 1);
    remarkRow->addWidget(imgRefreshRemark);
    editGrid->addWidget(lblUnit, 2, 0);
    editGrid->addLayout(unitRow, 2, 1);
    editGrid->addWidget(lbl1, 2, 2);
    editGrid->addLayout(remarkRow, 2, 3);

    QWidget *order[] = {edtName,  edtPrice,  edtCode,   cbUnit, cbRemark,
                        btnClean, btnDelete, btnUpdate, btnAdd, sgList};
    // Chains each widget to the next: edtName to edtPrice, edtPrice to edtCode, and so on to
    // btnAdd and sgList.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(imgRefreshProUnit, &QToolButton::clicked, this, &TfrmProduct::imgRefreshProUnitClick);
    connect(imgRefreshRemark, &QToolButton::clicked, this, &TfrmProduct::imgRefreshRemarkClick);

    // InitGrid
    auto *model = new TProductListModel(this);
    model->setColumnAlignment(ColNo, Qt::AlignCenter);
    model->setColumnAlignment(ColUnit, Qt::AlignCenter);
    model->setColumnAlignment(ColPrice, Qt::AlignRight | Qt::AlignVCenter);
    model->setColumnAlignment(ColRemark, Qt::AlignCenter);
    // Column 1 gets -1 because the grid hides it; 删除 names a product by its ColName text.
    setList(model, QStringLiteral("产品总数: "), {60, -1, 100, 300, 100, 120, 180}, ColName,
            QStringLiteral("确定删除产品“%1”吗？"));
    gbList->setTitle(QStringLiteral("产品总数: 0"));
    resize(920, 640);
    // The custom interface texts are applied last, after every widget exists.
    FormCreate();
}

void TfrmProduct::FormShow()
{
    // The boxes are filled before the list, so a row clicked after the show can select its unit
    // and remark among their items.
    BindNameCombo(TNameList::ProductUnit, cbUnit);
    BindNameCombo(TNameList::Remark, cbRemark);
    BindProduct();
}

void TfrmProduct::BindProduct()
{
    BindList();
}

void TfrmProduct::imgRefreshProUnitClick()
{
    BindNameCombo(TNameList::ProductUnit, cbUnit);
}

void TfrmProduct::imgRefreshRemarkClick()
{
    BindNameCombo(TNameList::Remark, cbRemark);
}

void TfrmProduct::sgListClick(int row)
{
    FID = listModel->textAt(row, ColID);
    FCode = listModel->textAt(row, ColCode);
    FName = listModel->textAt(row, ColName);
    FUnit = listModel->textAt(row, ColUnit);
    FPrice = listModel->textAt(row, ColPrice);
    FRemark = listModel->textAt(row, ColRemark);
    edtCode->setText(FCode);
    edtName->setText(FName);
    edtPrice->setText(FPrice);
    SetComboBoxItemIndex(cbUnit, FUnit);
    SetComboBoxItemIndex(cbRemark, FRemark);
    setChangeButtonsEnabled(true);
}

bool TfrmProduct::CheckInput()
{
    FCode = TrimBlanks(edtCode->text());
    FName = TrimBlanks(edtName->text());
    FPrice = TrimBlanks(edtPrice->text());
    FRemark = TrimBlanks(cbRemark->currentText());
    FUnit = cbUnit->currentText(); // kept as typed, blanks included
    if (FName.isEmpty()) {
        lblMsg->showMessage(CustomText(QStringLiteral("请填写名称！")));
        edtName->setFocus();
        return false;
    }
    if (FPrice.isEmpty()) {
        lblMsg->showMessage(CustomText(QStringLiteral("请填写单价！")));
        edtPrice->setFocus();
        return false;
    }
    // The key filter lets "-", "." and "-." through on their way to a number.
    if (!ProductPriceFromText(FPrice)) {
        lblMsg->showMessage(CustomText(QStringLiteral("单价不是有效的数字")));
        edtPrice->setFocus();
        return false;
    }
    return true;
}

// The unit and remark boxes are not cleared, so their choice carries over to the next product.
void TfrmProduct::ClearInput()
{
    edtCode->clear();
    edtName->clear();
    edtPrice->clear();
}

void TfrmProduct::btnAddClick()
{
    if (!CheckInput())
        return;
    if (ProductExists(FName)) {
        lblMsg->showMessage(CustomText(QStringLiteral("产品名称已存在！")));
        return;
    }
    // CheckInput returns true only once ProductPriceFromText has given a value, so the dereference
    // has one to read.
    if (InsertProductWithUnit({0, FCode, FName, FUnit, *ProductPriceFromText(FPrice), FRemark})) {
        lblMsg->showMessage(CustomText(QStringLiteral("增加成功！")));
        BindProduct();
        ClearInput();
    } else {
        lblMsg->showMessage(CustomText(QStringLiteral("增加失败！")));
    }
}

void TfrmProduct::btnUpdateClick()
{
    if (!CheckInput())
        return;
    // No name check is made here, unlike 增加, so a product may be renamed to a name another product
    // already has.
    if (UpdateProductWithUnit(
            {FID.toLongLong(), FCode, FName, FUnit, *ProductPriceFromText(FPrice), FRemark})) {
        lblMsg->showMessage(CustomText(QStringLiteral("修改成功！")));
        BindProduct();
        // Unlike 增加, a successful change turns 修改 and 删除 off until a row is clicked again.
        setChangeButtonsEnabled(false);
        ClearInput();
    } else {
        lblMsg->showMessage(CustomText(QStringLiteral("修改失败！")));
    }
}

void TfrmProduct::btnDeleteClick()
{
    // The true turns 修改 and 删除 off after a successful delete.
    DeleteListed(DeleteProduct, true);
}

bool TfrmProduct::eventFilter(QObject *watched, QEvent *event)
{
    // A refused key is swallowed by returning true; every other event goes to the base filter.
    if (watched == edtPrice && event->type() == QEvent::KeyPress &&
        !edtPriceKeyPress(*static_cast<QKeyEvent *>(event)))
        return true;
    return TfrmBaseForm::eventFilter(watched, event);
}

bool TfrmProduct::edtPriceKeyPress(const QKeyEvent &event) const
{
    const int key = event.key();
    // Keys that type no character go their way: Enter presses 增加, Escape
    // closes, Tab moves on, the caret keys and Delete edit as usual.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Tab ||
        key == Qt::Key_Backtab || key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return true;
    // Ctrl with a letter types a control character (paste, cut, select all …).
    if ((event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && key >= Qt::Key_A &&
        key <= Qt::Key_Z)
        return false;
    // Keys that type no text, such as the arrows or Home, pass unchecked.
    const QString typed = event.text();
    if (typed.isEmpty())
        return true;
    const QString text = edtPrice->text();
    // Every character must pass against the text before the key. With "3.5" in the box, a typed
    // "." is refused and the key dropped.
    for (QChar c : typed)
        if (!priceCharAllowed(text, c))
            return false;
    return true;
}
