/*
 * Sets up the shared import window for customers. customerSettings supplies the caption, usage
 * text and object names that the base constructor builds the window from. The constructor then
 * keeps the base's path edit and picture button under customer-specific names. After an import,
 * refreshListWindow rebinds the customer list.
 */
#include "import/ufrmImportCustomer.h"

#include "basedata/ufrmCustomer.h"
#include "widgets/WindowRegistry.h"

namespace {

TImportWindowSettings customerSettings()
{
    TImportWindowSettings s;
    s.kind = TImportKind::Customers;
    s.objectName = QStringLiteral("frmImportCustomer");
    s.caption = QStringLiteral("批量导入客户信息");
    s.usage = QStringLiteral("使用说明：\r\n\r\n1、按模板格式整理数据，然后点击导入按钮\r\n\r\n"
                             "2、Excel 的第一行作为标题行，默认不导入\r\n\r\n"
                             "3、Excel 列从左至右顺序为：助记码、客户名称、联系人、客户电话、送货地址");
    s.editName = QStringLiteral("edtCustomerExcel");
    s.pictureName = QStringLiteral("imgSelectCustomerExcel");
    s.pictureHint = QStringLiteral("选择客户信息 Excel");
    return s;
}

} // namespace

TfrmImportCustomer::TfrmImportCustomer(QWidget *parent) : TfrmImportBase(customerSettings(), parent)
{
    edtCustomerExcel = m_edtExcel;
    imgSelectCustomerExcel = m_imgSelectExcel;
}

void TfrmImportCustomer::refreshListWindow()
{
    // Only an already existing customer list is rebound; none is created for this.
    if (auto *customers = ExistingWindowOf<TfrmCustomer>())
        customers->BindCustomer();
}
