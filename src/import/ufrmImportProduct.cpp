/*
 * Sets up the shared import window for products. productSettings supplies the caption, usage text
 * and object names that the base constructor builds the window from. The constructor then keeps
 * the base's path edit and picture button under product-specific names. After an import,
 * refreshListWindow rebinds the product list.
 */
#include "import/ufrmImportProduct.h"

#include "basedata/ufrmProduct.h"
#include "widgets/WindowRegistry.h"

namespace {

TImportWindowSettings productSettings()
{
    TImportWindowSettings s;
    s.kind = TImportKind::Products;
    s.objectName = QStringLiteral("frmImportProduct");
    s.caption = QStringLiteral("批量导入产品信息");
    s.usage = QStringLiteral("使用说明：\r\n\r\n1、按模板格式整理数据，然后点击导入按钮\r\n\r\n"
                             "2、Excel 的第一行作为标题行，默认不导入\r\n\r\n"
                             "3、Excel 列从左至右顺序为：助记码、产品名称、单位、单价、备注");
    s.editName = QStringLiteral("edtProductExcel");
    s.pictureName = QStringLiteral("imgSelectProductExcel");
    s.pictureHint = QStringLiteral("选择产品信息 Excel");
    return s;
}

} // namespace

TfrmImportProduct::TfrmImportProduct(QWidget *parent) : TfrmImportBase(productSettings(), parent)
{
    edtProductExcel = m_edtExcel;
    imgSelectProductExcel = m_imgSelectExcel;
}

void TfrmImportProduct::refreshListWindow()
{
    // Only an already existing product list is rebound; none is created for this.
    if (auto *products = ExistingWindowOf<TfrmProduct>())
        products->BindProduct();
}
