/*
 * Property panel of the template designer, built as three stacked pages: one for selected objects
 * (index 0), one for a band (index 1) and one for the page (index 2). showFor picks the target and
 * refresh loads the model into the widgets. While loading, m_loading is set so that the widgets'
 * own change signals write nothing back. Every user edit goes through editObjects, editFonts,
 * editBand or editPage, which hand an undo text and a change to the design. The design's changed
 * signal calls refresh again, so the widgets follow each edit and each undo. Object and band
 * lengths are stored in template pixels and shown in millimetres; page sizes, margins and
 * background values go to their boxes unconverted.
 */
#include "printing/DesignerProperties.h"

#include "config/LanguageHelper.h"
#include "report/ReportValues.h"
#include "store/Messages.h"
#include "widgets/ApplyLanguage.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

double toMm(double pixels)
{
    return pixels * kMmPerPixel;
}

// Inverse of toMm, so a round trip returns the value up to floating-point error.
double toPixels(double mm)
{
    return mm / kMmPerPixel;
}

// Whether a box shows another value than the model holds (as the box rounds it).
bool differs(const QDoubleSpinBox *box, double value)
{
    // The model value is rounded to the box's two decimals before comparing. Example: a stored
    // 10.004 mm shows as 10.00. Leaving the box at 10.00 gives false, so the stored value is kept;
    // typing 10.01 gives true.
    return std::abs(box->value() - std::round(value * 100) / 100) > 1e-9;
}

// The default minimum of -5000 lets positions lie left of or above the paper; sizes pass 0. With
// keyboard tracking off, a value is committed only on Enter, focus loss or a step, not on each
// digit typed.
QDoubleSpinBox *mmBox(QWidget *parent, const QString &name, double minimum = -5000)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(2);
    box->setRange(minimum, kMaxPaperMm);
    box->setSingleStep(0.1);
    box->setKeyboardTracking(false);
    box->setAccelerated(true);
    return box;
}

QCheckBox *checkBox(const QString &text, QWidget *parent, const QString &name)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QComboBox *comboBox(QWidget *parent, const QString &name, const QStringList &items, bool editable = false)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setEditable(editable);
    return box;
}

// A form row whose label is the field's buddy.
void addRow(QFormLayout *form, const QString &label, QWidget *field)
{
    // The buddy makes the label's shortcut move focus to the field.
    auto *l = new QLabel(label, form->parentWidget());
    l->setBuddy(field);
    form->addRow(l, field);
}

// Moves the widgets into one horizontal strip without margins. The trailing stretch keeps them
// packed to the left.
QWidget *row(QWidget *parent, const QList<QWidget *> &widgets)
{
    auto *w = new QWidget(parent);
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets) {
        widget->setParent(w);
        layout->addWidget(widget);
    }
    layout->addStretch(1);
    return w;
}

QString colorName(const QColor &color)
{
    // A fully transparent colour gets a word instead of name(), since name() drops the alpha and
    // would show a plain colour.
    return color.alpha() == 0 ? QStringLiteral("透明") : color.name();
}

void showColor(QPushButton *button, const QColor &color)
{
    button->setText(colorName(color));
    // The thick left border acts as a colour swatch. A transparent colour falls back to the
    // default style.
    button->setStyleSheet(
        color.alpha() == 0 ? QString()
                           : QStringLiteral("QPushButton { border-left: 14px solid %1; }").arg(color.name()));
}

// The font an object prints with: its own, or its band's, or the page's.
TReportFont effectiveFont(const TReport &report, const TDesignRef &ref)
{
    // Walks from the object to its band and then to the page, stopping at the first one whose
    // parentFont is off. An object with no band (band < 0) goes straight to the page font. The ref
    // must resolve, because it is dereferenced unchecked.
    const TReportObject &o = *DesignObject(report, ref);
    if (!o.parentFont)
        return o.font;
    const TReportPage &page = report.pages[ref.page];
    if (ref.band >= 0 && !page.bands[ref.band].parentFont)
        return page.bands[ref.band].font;
    return page.font;
}

} // namespace

TDesignerProperties::TDesignerProperties(TReportDesign *design, QWidget *parent)
    : QWidget(parent), m_design(design)
{
    setObjectName(QStringLiteral("designProperties"));
    // The order in which pages are added gives the stack indexes 0, 1 and 2 that refresh picks by.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(buildObjectPage());
    m_stack->addWidget(buildBandPage());
    m_stack->addWidget(buildPagePage());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_stack);
    layout->addStretch(1);
    // Only these combos have their items translated. Combos marked noTranslate hold font names,
    // field names or data set names.
    for (QComboBox *box : {cbbHAlign, cbbVAlign, cbbDisplayKind, cbbBandKind, cbbPaper, cbbOrientation})
        TranslateItemsOf(box);
    // Every change to the design, including undo and redo, reloads the panel.
    connect(design, &TReportDesign::changed, this, &TDesignerProperties::refresh);
}

QWidget *TDesignerProperties::buildObjectPage()
{
    auto *page = new QWidget(this);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *general = new QGroupBox(QStringLiteral("对象"), page);
    auto *form = new QFormLayout(general);
    lblKind = new QLabel(general);
    lblKind->setObjectName(QStringLiteral("lblKind"));
    // Its text is built in refresh from CustomText, so the general translation pass must leave it
    // alone.
    lblKind->setProperty("noTranslate", true);
    form->addRow(lblKind);
    edtName = new QLineEdit(general);
    edtName->setObjectName(QStringLiteral("edtName"));
    addRow(form, QStringLiteral("名称"), edtName);
    edtLeft = mmBox(general, QStringLiteral("edtLeft"));
    edtTop = mmBox(general, QStringLiteral("edtTop"));
    edtWidth = mmBox(general, QStringLiteral("edtWidth"), 0);
    edtHeight = mmBox(general, QStringLiteral("edtHeight"), 0);
    addRow(form, QStringLiteral("左（毫米）"), edtLeft);
    addRow(form, QStringLiteral("上（毫米）"), edtTop);
    addRow(form, QStringLiteral("宽（毫米）"), edtWidth);
    addRow(form, QStringLiteral("高（毫米）"), edtHeight);
    outer->addWidget(general);

    auto *textBox = new QGroupBox(QStringLiteral("文字"), page);
    auto *textForm = new QFormLayout(textBox);
    btnEditText = new QPushButton(QStringLiteral("编辑文字..."), textBox);
    btnEditText->setObjectName(QStringLiteral("btnEditText"));
    textForm->addRow(btnEditText);
    // Editable, so any installed font name can be typed, not just the listed ones.
    cbbFont = comboBox(textBox, QStringLiteral("cbbFont"),
                       {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
                        QStringLiteral("仿宋"), QStringLiteral("微软雅黑"), QStringLiteral("Arial"),
                        QStringLiteral("Times New Roman"), QStringLiteral("Courier New")},
                       true);
    cbbFont->setProperty("noTranslate", true);
    addRow(textForm, QStringLiteral("字体"), cbbFont);
    edtFontSize = new QDoubleSpinBox(textBox);
    edtFontSize->setObjectName(QStringLiteral("edtFontSize"));
    edtFontSize->setRange(1, 500);
    edtFontSize->setDecimals(1);
    edtFontSize->setSingleStep(0.5);
    // Keyboard tracking is off, so valueChanged fires once per committed value rather than once
    // per digit, and each commit makes a single undo step.
    edtFontSize->setKeyboardTracking(false);
    addRow(textForm, QStringLiteral("字号（磅）"), edtFontSize);
    chkBold = checkBox(QStringLiteral("粗体"), textBox, QStringLiteral("chkBold"));
    chkItalic = checkBox(QStringLiteral("斜体"), textBox, QStringLiteral("chkItalic"));
    chkParentFont = checkBox(QStringLiteral("用数据带的字体"), textBox, QStringLiteral("chkParentFont"));
    textForm->addRow(row(textBox, {chkBold, chkItalic}));
    textForm->addRow(chkParentFont);
    cbbHAlign = comboBox(textBox, QStringLiteral("cbbHAlign"),
                         {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐"),
                          QStringLiteral("两端对齐")});
    cbbVAlign = comboBox(textBox, QStringLiteral("cbbVAlign"),
                         {QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
    addRow(textForm, QStringLiteral("水平对齐"), cbbHAlign);
    addRow(textForm, QStringLiteral("垂直对齐"), cbbVAlign);
    btnTextColor = new QPushButton(textBox);
    btnTextColor->setObjectName(QStringLiteral("btnTextColor"));
    btnTextColor->setProperty("noTranslate", true);
    addRow(textForm, QStringLiteral("文字颜色"), btnTextColor);
    cbbDisplayKind = comboBox(textBox, QStringLiteral("cbbDisplayKind"),
                              {QStringLiteral("文本"), QStringLiteral("数字"), QStringLiteral("日期时间"),
                               QStringLiteral("是/否")});
    addRow(textForm, QStringLiteral("显示格式"), cbbDisplayKind);
    edtDisplayFormat = new QLineEdit(textBox);
    edtDisplayFormat->setObjectName(QStringLiteral("edtDisplayFormat"));
    edtDisplayFormat->setPlaceholderText(QStringLiteral("%2.2f、yyyy-mm-dd"));
    addRow(textForm, QStringLiteral("格式"), edtDisplayFormat);
    chkWordWrap = checkBox(QStringLiteral("自动换行"), textBox, QStringLiteral("chkWordWrap"));
    textForm->addRow(chkWordWrap);
    // Kept so refresh can show the text group only for memos and the picture group only for
    // pictures.
    m_textRow = textBox;
    outer->addWidget(textBox);

    auto *pictureBox = new QGroupBox(QStringLiteral("图片"), page);
    auto *pictureForm = new QFormLayout(pictureBox);
    edtPictureFile = new QLineEdit(pictureBox);
    edtPictureFile->setObjectName(QStringLiteral("edtPictureFile"));
    btnPictureFile = new QPushButton(QStringLiteral("选择..."), pictureBox);
    btnPictureFile->setObjectName(QStringLiteral("btnPictureFile"));
    addRow(pictureForm, QStringLiteral("图片文件"), edtPictureFile);
    pictureForm->addRow(btnPictureFile);
    cbbPictureField = comboBox(pictureBox, QStringLiteral("cbbPictureField"),
                               {QString(), QStringLiteral("s.Logo"), QStringLiteral("s.QRCode")}, true);
    cbbPictureField->setProperty("noTranslate", true);
    addRow(pictureForm, QStringLiteral("数据字段"), cbbPictureField);
    m_pictureRows = pictureBox;
    outer->addWidget(pictureBox);

    auto *frameBox = new QGroupBox(QStringLiteral("边框和颜色"), page);
    auto *frameForm = new QFormLayout(frameBox);
    chkFrameLeft = checkBox(QStringLiteral("左"), frameBox, QStringLiteral("chkFrameLeft"));
    chkFrameRight = checkBox(QStringLiteral("右"), frameBox, QStringLiteral("chkFrameRight"));
    chkFrameTop = checkBox(QStringLiteral("上"), frameBox, QStringLiteral("chkFrameTop"));
    chkFrameBottom = checkBox(QStringLiteral("下"), frameBox, QStringLiteral("chkFrameBottom"));
    frameForm->addRow(QStringLiteral("边框线"),
                      row(frameBox, {chkFrameLeft, chkFrameRight, chkFrameTop, chkFrameBottom}));
    edtFrameWidth = new QDoubleSpinBox(frameBox);
    edtFrameWidth->setObjectName(QStringLiteral("edtFrameWidth"));
    edtFrameWidth->setRange(0, 20);
    edtFrameWidth->setDecimals(2);
    edtFrameWidth->setSingleStep(0.5);
    edtFrameWidth->setKeyboardTracking(false);
    addRow(frameForm, QStringLiteral("线宽（像素）"), edtFrameWidth);
    btnFrameColor = new QPushButton(frameBox);
    btnFrameColor->setObjectName(QStringLiteral("btnFrameColor"));
    btnFrameColor->setProperty("noTranslate", true);
    addRow(frameForm, QStringLiteral("线条颜色"), btnFrameColor);
    btnFillColor = new QPushButton(frameBox);
    btnFillColor->setObjectName(QStringLiteral("btnFillColor"));
    btnFillColor->setProperty("noTranslate", true);
    addRow(frameForm, QStringLiteral("背景颜色"), btnFillColor);
    outer->addWidget(frameBox);

    // Geometry is written by applyGeometry, which changes only the coordinates that were actually
    // edited.
    for (QDoubleSpinBox *box : {edtLeft, edtTop, edtWidth, edtHeight})
        connect(box, &QDoubleSpinBox::editingFinished, this, &TDesignerProperties::applyGeometry);
    connect(edtName, &QLineEdit::editingFinished, this, [this] {
        const QString name = edtName->text().trimmed();
        // Renaming is refused for a selection of several objects, so two objects never get the
        // same name this way. An empty name is ignored.
        if (m_loading || m_objects.size() != 1 || name.isEmpty())
            return;
        editObjects(QStringLiteral("改名"), [&](TReportObject &o) { o.name = name; });
    });
    connect(cbbFont->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString name = cbbFont->currentText().trimmed();
        if (!m_loading && !name.isEmpty())
            editFonts(QStringLiteral("字体"), [&](TReportFont &f) { f.name = name; });
    });
    // Picking an item from the list emits the line edit's editingFinished signal, so picking and
    // typing run the same handler.
    connect(cbbFont, &QComboBox::activated, this, [this] { cbbFont->lineEdit()->editingFinished(); });
    connect(edtFontSize, &QDoubleSpinBox::valueChanged, this, [this](double pt) {
        if (!m_loading)
            editFonts(QStringLiteral("字号"), [&](TReportFont &f) {
                // Points become the stored negative pixel height, rounded to three decimals.
                // Example: 10.5 pt × 96 / 72 = 14 px, stored as -14. The 0.01 tolerance leaves a
                // matching height untouched, so editFonts sees no change and the object keeps its
                // band's font.
                const double height = -std::round(pt * 96 / 72 * 1000) / 1000;
                if (std::abs(f.height - height) > 0.01)
                    f.height = height;
            });
    });
    // Sets or clears one style bit on each selected object's effective font.
    const auto styleBox = [this](QCheckBox *box, int bit) {
        connect(box, &QCheckBox::toggled, this, [this, bit](bool on) {
            if (!m_loading)
                editFonts(QStringLiteral("字形"),
                          [&](TReportFont &f) { f.style = on ? (f.style | bit) : (f.style & ~bit); });
        });
    };
    styleBox(chkBold, FontBold);
    styleBox(chkItalic, FontItalic);
    connect(chkParentFont, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            editObjects(QStringLiteral("字体"), [&](TReportObject &o) { o.parentFont = on; });
    });
    // activated fires only on user choice, not on setCurrentIndex in refresh, so no m_loading
    // check is needed. The item index is cast to the enum, so the item order must match the enum
    // order.
    connect(cbbHAlign, &QComboBox::activated, this, [this](int i) {
        editObjects(QStringLiteral("水平对齐"), [&](TReportObject &o) { o.hAlign = THAlign(i); });
    });
    connect(cbbVAlign, &QComboBox::activated, this, [this](int i) {
        editObjects(QStringLiteral("垂直对齐"), [&](TReportObject &o) { o.vAlign = TVAlign(i); });
    });
    connect(cbbDisplayKind, &QComboBox::activated, this, [this](int i) {
        editObjects(QStringLiteral("显示格式"), [&](TReportObject &o) { o.displayKind = TDisplayKind(i); });
    });
    connect(edtDisplayFormat, &QLineEdit::editingFinished, this, [this] {
        if (!m_loading)
            editObjects(QStringLiteral("显示格式"),
                        [&](TReportObject &o) { o.displayFormat = edtDisplayFormat->text(); });
    });
    connect(chkWordWrap, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            editObjects(QStringLiteral("自动换行"), [&](TReportObject &o) { o.wordWrap = on; });
    });
    // Sets or clears one side bit of the frame on every selected object.
    const auto frameBoxes = [this](QCheckBox *box, int bit) {
        connect(box, &QCheckBox::toggled, this, [this, bit](bool on) {
            if (!m_loading)
                editObjects(QStringLiteral("边框"), [&](TReportObject &o) {
                    o.frame.sides = on ? (o.frame.sides | bit) : (o.frame.sides & ~bit);
                });
        });
    };
    frameBoxes(chkFrameLeft, FrameLeft);
    frameBoxes(chkFrameRight, FrameRight);
    frameBoxes(chkFrameTop, FrameTop);
    frameBoxes(chkFrameBottom, FrameBottom);
    connect(edtFrameWidth, &QDoubleSpinBox::valueChanged, this, [this](double width) {
        if (!m_loading)
            editObjects(QStringLiteral("线宽"), [&](TReportObject &o) {
                // Tolerance so a spin box's rounded value does not overwrite an equal stored
                // width.
                if (std::abs(o.frame.width - width) > 0.001)
                    o.frame.width = width;
            });
    });
    // The second argument picks the target in chooseColor: 0 for text, 1 for frame and 2 for fill.
    connect(btnTextColor, &QPushButton::clicked, this,
            [this] { chooseColor(QStringLiteral("文字颜色"), 0); });
    connect(btnFrameColor, &QPushButton::clicked, this,
            [this] { chooseColor(QStringLiteral("线条颜色"), 1); });
    connect(btnFillColor, &QPushButton::clicked, this,
            [this] { chooseColor(QStringLiteral("背景颜色"), 2); });
    connect(btnEditText, &QPushButton::clicked, this, &TDesignerProperties::editTextRequested);
    connect(edtPictureFile, &QLineEdit::editingFinished, this, [this] {
        if (!m_loading)
            editObjects(QStringLiteral("图片文件"),
                        [&](TReportObject &o) { o.fileLink = edtPictureFile->text().trimmed(); });
    });
    connect(btnPictureFile, &QPushButton::clicked, this, [this] {
        const QString file = Prompts().openFileName(QStringLiteral("选择图片"), edtPictureFile->text(),
                                                    QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
        if (file.isEmpty())
            return;
        // setText does not emit editingFinished, so the chosen file is written to the objects
        // explicitly.
        edtPictureFile->setText(file);
        editObjects(QStringLiteral("图片文件"), [&](TReportObject &o) { o.fileLink = file; });
    });
    connect(cbbPictureField->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (m_loading)
            return;
        const QString text = cbbPictureField->currentText().trimmed();
        // Only the first dot splits. "s.Logo" gives set "s" and field "Logo". "Logo" gives an
        // empty set and field "Logo". "a.b.c" gives set "a" and field "b.c". An empty text clears
        // both.
        const qsizetype dot = text.indexOf('.');
        editObjects(QStringLiteral("数据字段"), [&](TReportObject &o) {
            o.dataSetName = dot < 0 ? QString() : text.left(dot);
            o.dataField = dot < 0 ? text : text.mid(dot + 1);
        });
    });
    connect(cbbPictureField, &QComboBox::activated, this,
            [this] { cbbPictureField->lineEdit()->editingFinished(); });
    return page;
}

QWidget *TDesignerProperties::buildBandPage()
{
    auto *page = new QGroupBox(QStringLiteral("数据带"), this);
    auto *form = new QFormLayout(page);
    edtBandName = new QLineEdit(page);
    edtBandName->setObjectName(QStringLiteral("edtBandName"));
    addRow(form, QStringLiteral("名称"), edtBandName);
    cbbBandKind = new QComboBox(page);
    cbbBandKind->setObjectName(QStringLiteral("cbbBandKind"));
    for (TBandKind kind : DesignBandKinds())
        cbbBandKind->addItem(BandKindTitle(kind), int(kind));
    addRow(form, QStringLiteral("类型"), cbbBandKind);
    edtBandHeight = mmBox(page, QStringLiteral("edtBandHeight"), 0);
    addRow(form, QStringLiteral("高（毫米）"), edtBandHeight);
    cbbDataSet = comboBox(page, QStringLiteral("cbbDataSet"),
                          {QString(), QStringLiteral("d"), QStringLiteral("s")}, true);
    cbbDataSet->setProperty("noTranslate", true);
    addRow(form, QStringLiteral("数据集"), cbbDataSet);
    edtRowCount = new QSpinBox(page);
    edtRowCount->setObjectName(QStringLiteral("edtRowCount"));
    edtRowCount->setRange(0, kMaxBandRows);
    edtRowCount->setKeyboardTracking(false);
    addRow(form, QStringLiteral("行数"), edtRowCount);
    edtFixedRowCount = new QSpinBox(page);
    edtFixedRowCount->setObjectName(QStringLiteral("edtFixedRowCount"));
    edtFixedRowCount->setRange(0, kMaxBandRows);
    edtFixedRowCount->setKeyboardTracking(false);
    addRow(form, QStringLiteral("固定行数"), edtFixedRowCount);
    btnBandUp = new QPushButton(QStringLiteral("上移"), page);
    btnBandUp->setObjectName(QStringLiteral("btnBandUp"));
    btnBandDown = new QPushButton(QStringLiteral("下移"), page);
    btnBandDown->setObjectName(QStringLiteral("btnBandDown"));
    btnBandDelete = new QPushButton(QStringLiteral("删除数据带"), page);
    btnBandDelete->setObjectName(QStringLiteral("btnBandDelete"));
    form->addRow(row(page, {btnBandUp, btnBandDown}));
    form->addRow(btnBandDelete);

    connect(edtBandName, &QLineEdit::editingFinished, this, [this] {
        const QString name = edtBandName->text().trimmed();
        if (!m_loading && !name.isEmpty())
            editBand(QStringLiteral("改名"), [&](TReportBand &b) { b.name = name; });
    });
    connect(cbbBandKind, &QComboBox::activated, this, [this](int i) {
        // Goes straight to the design, which gets the current page and band. activated is
        // user-only, so loading cannot trigger it.
        m_design->setBandKind(m_page, m_band, TBandKind(cbbBandKind->itemData(i).toInt()));
    });
    connect(edtBandHeight, &QDoubleSpinBox::editingFinished, this, [this] {
        // m_band may be stale after bands were deleted, so the index is checked against the page
        // before the height is read.
        if (m_loading || m_band < 0 || m_band >= m_design->report().pages[m_page].bands.size())
            return;
        // Only a height changed beyond the box's rounding is written, converted from millimetres
        // to template pixels.
        if (differs(edtBandHeight, toMm(m_design->report().pages[m_page].bands[m_band].height)))
            m_design->setBandHeight(m_page, m_band, toPixels(edtBandHeight->value()));
    });
    connect(cbbDataSet->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!m_loading)
            editBand(QStringLiteral("数据集"), [&](TReportBand &b) {
                b.dataSetName = cbbDataSet->currentText().trimmed();
                // A band that is given a data set has its row count set back to 0. Clearing the
                // data set leaves the row count as it was.
                if (!b.dataSetName.isEmpty())
                    b.rowCount = 0;
            });
    });
    connect(cbbDataSet, &QComboBox::activated, this, [this] { cbbDataSet->lineEdit()->editingFinished(); });
    connect(edtRowCount, &QSpinBox::valueChanged, this, [this](int n) {
        if (!m_loading)
            editBand(QStringLiteral("行数"), [&](TReportBand &b) { b.rowCount = n; });
    });
    connect(edtFixedRowCount, &QSpinBox::valueChanged, this, [this](int n) {
        if (!m_loading)
            editBand(QStringLiteral("固定行数"), [&](TReportBand &b) { b.fixedRowCount = n; });
    });
    connect(btnBandUp, &QPushButton::clicked, this, [this] { m_design->moveBand(m_page, m_band, -1); });
    connect(btnBandDown, &QPushButton::clicked, this, [this] { m_design->moveBand(m_page, m_band, 1); });
    connect(btnBandDelete, &QPushButton::clicked, this, [this] {
        // bandDeleted is emitted only when the design reports that the band was removed.
        if (m_design->deleteBand(m_page, m_band))
            emit bandDeleted();
    });
    return page;
}

QWidget *TDesignerProperties::buildPagePage()
{
    auto *page = new QWidget(this);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *paperBox = new QGroupBox(QStringLiteral("页面"), page);
    auto *form = new QFormLayout(paperBox);
    cbbPaper = new QComboBox(paperBox);
    cbbPaper->setObjectName(QStringLiteral("cbbPaper"));
    for (const TPaperChoice &choice : DesignPaperChoices())
        cbbPaper->addItem(choice.name);
    // The extra item comes after all paper choices, so its index equals the number of choices.
    cbbPaper->addItem(QStringLiteral("自定义"));
    addRow(form, QStringLiteral("纸张"), cbbPaper);
    edtPaperWidth = mmBox(paperBox, QStringLiteral("edtPaperWidth"), 1);
    edtPaperHeight = mmBox(paperBox, QStringLiteral("edtPaperHeight"), 1);
    addRow(form, QStringLiteral("纸宽（毫米）"), edtPaperWidth);
    addRow(form, QStringLiteral("纸高（毫米）"), edtPaperHeight);
    cbbOrientation = comboBox(paperBox, QStringLiteral("cbbOrientation"),
                              {QStringLiteral("纵向"), QStringLiteral("横向")});
    addRow(form, QStringLiteral("方向"), cbbOrientation);
    edtMarginLeft = mmBox(paperBox, QStringLiteral("edtMarginLeft"), 0);
    edtMarginRight = mmBox(paperBox, QStringLiteral("edtMarginRight"), 0);
    edtMarginTop = mmBox(paperBox, QStringLiteral("edtMarginTop"), 0);
    edtMarginBottom = mmBox(paperBox, QStringLiteral("edtMarginBottom"), 0);
    addRow(form, QStringLiteral("左边距（毫米）"), edtMarginLeft);
    addRow(form, QStringLiteral("右边距（毫米）"), edtMarginRight);
    addRow(form, QStringLiteral("上边距（毫米）"), edtMarginTop);
    addRow(form, QStringLiteral("下边距（毫米）"), edtMarginBottom);
    outer->addWidget(paperBox);

    auto *backBox = new QGroupBox(QStringLiteral("背景图片（只在设计时显示，不打印）"), page);
    auto *backForm = new QFormLayout(backBox);
    edtBackground = new QLineEdit(backBox);
    edtBackground->setObjectName(QStringLiteral("edtBackground"));
    edtBackground->setReadOnly(true);
    addRow(backForm, QStringLiteral("图片文件"), edtBackground);
    btnBackground = new QPushButton(QStringLiteral("选择..."), backBox);
    btnBackground->setObjectName(QStringLiteral("btnBackground"));
    btnBackgroundClear = new QPushButton(QStringLiteral("清除"), backBox);
    btnBackgroundClear->setObjectName(QStringLiteral("btnBackgroundClear"));
    backForm->addRow(row(backBox, {btnBackground, btnBackgroundClear}));
    edtBackLeft = mmBox(backBox, QStringLiteral("edtBackLeft"));
    edtBackTop = mmBox(backBox, QStringLiteral("edtBackTop"));
    edtBackWidth = mmBox(backBox, QStringLiteral("edtBackWidth"), 0);
    edtBackHeight = mmBox(backBox, QStringLiteral("edtBackHeight"), 0);
    addRow(backForm, QStringLiteral("左（毫米）"), edtBackLeft);
    addRow(backForm, QStringLiteral("上（毫米）"), edtBackTop);
    addRow(backForm, QStringLiteral("宽（毫米）"), edtBackWidth);
    addRow(backForm, QStringLiteral("高（毫米）"), edtBackHeight);
    outer->addWidget(backBox);

    connect(cbbPaper, &QComboBox::activated, this, [this](int i) {
        const QList<TPaperChoice> choices = DesignPaperChoices();
        // The last item (custom), or an invalid index, changes nothing.
        if (i < 0 || i >= choices.size())
            return;
        const TPaperChoice choice = choices[i];
        editPage(QStringLiteral("纸张"), [&](TReportPage &p) {
            // A landscape page gets the choice's sides swapped so it stays landscape. Example: a
            // 210 × 297 choice on a landscape page gives width 297 and height 210.
            p.paperWidth = p.landscape ? choice.height : choice.width;
            p.paperHeight = p.landscape ? choice.width : choice.height;
            p.paperSize = choice.paperSize;
        });
    });
    for (QDoubleSpinBox *box :
         {edtPaperWidth, edtPaperHeight, edtMarginLeft, edtMarginRight, edtMarginTop, edtMarginBottom})
        connect(box, &QDoubleSpinBox::editingFinished, this, &TDesignerProperties::applyPaper);
    connect(cbbOrientation, &QComboBox::activated, this, [this](int i) {
        // Item 1 means landscape.
        editPage(QStringLiteral("方向"), [&](TReportPage &p) { SetPageOrientation(p, i == 1); });
    });
    for (QDoubleSpinBox *box : {edtBackLeft, edtBackTop, edtBackWidth, edtBackHeight})
        connect(box, &QDoubleSpinBox::editingFinished, this, &TDesignerProperties::applyBackground);
    connect(btnBackground, &QPushButton::clicked, this, [this] {
        const QString file = Prompts().openFileName(QStringLiteral("选择背景图片"), edtBackground->text(),
                                                    QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
        if (file.isEmpty())
            return;
        // Only the size is read here; an unreadable file shows an error and changes nothing.
        const QSize size = QImageReader(file).size();
        if (!size.isValid()) {
            MsgError(QStringLiteral("无法读取图片：") + file);
            return;
        }
        editPage(QStringLiteral("背景图片"), [&](TReportPage &p) {
            TDesignBackground b = DesignBackground(p);
            // A first picture spans the paper width, at the height its proportions give. Example:
            // 210 mm paper and a 1000 × 1400 picture give 210 × 294 mm. A picture that replaces
            // another keeps the old position and size.
            if (b.width <= 0 || b.height <= 0) {
                // Across the paper, as high as the picture's proportions give.
                b.left = b.top = 0;
                b.width = p.paperWidth;
                b.height = p.paperWidth * size.height() / size.width();
            }
            b.file = file;
            SetDesignBackground(p, b);
        });
    });
    connect(btnBackgroundClear, &QPushButton::clicked, this, [this] {
        editPage(QStringLiteral("清除背景图片"), [](TReportPage &p) { SetDesignBackground(p, {}); });
    });
    return page;
}

void TDesignerProperties::showFor(int page, const TDesignRefs &objects, int band)
{
    m_page = page;
    m_objects = objects;
    // Selected objects take precedence, and the band is shown only when no object is selected.
    m_band = objects.isEmpty() ? band : -1;
    refresh();
}

void TDesignerProperties::refresh()
{
    const TReport &report = m_design->report();
    // With an invalid page, refresh leaves the panel as it is.
    if (m_page < 0 || m_page >= report.pages.size())
        return;
    const TReportPage &page = report.pages[m_page];
    // Objects removed from the design (for example by undo) drop out of the selection, and a band
    // index past the end is reset.
    m_objects.removeIf([&](const TDesignRef &ref) { return !DesignObject(report, ref); });
    if (m_band >= page.bands.size())
        m_band = -1;
    // Set while loading so the change handlers ignore the setValue and setChecked calls below.
    m_loading = true;
    // Stack index: 0 when objects are selected, 1 when a band is, 2 for the page.
    const int shown = !m_objects.isEmpty() ? 0 : m_band >= 0 ? 1 : 2;
    // The panel is as tall as what it shows, not as its tallest page.
    for (int i = 0; i < m_stack->count(); ++i)
        m_stack->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                          i == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_stack->setCurrentIndex(shown);
    if (!m_objects.isEmpty()) {
        // The boxes show the first selected object's values; edits apply to every selected object.
        const TReportObject &o = *DesignObject(report, m_objects.first());
        static const QStringList kinds = {QStringLiteral("文本"), QStringLiteral("图片"),
                                          QStringLiteral("线条"), QStringLiteral("矩形"),
                                          QStringLiteral("其他对象")};
        // kinds.value gives an empty title for a kind past the list instead of failing.
        lblKind->setText(m_objects.size() == 1
                             ? CustomText(kinds.value(int(o.kind))) + QStringLiteral("：") + o.name
                             : CustomText(QStringLiteral("%1 个对象")).arg(m_objects.size()));
        edtName->setText(o.name);
        edtName->setEnabled(m_objects.size() == 1);
        edtLeft->setValue(toMm(o.left));
        edtTop->setValue(toMm(o.top));
        edtWidth->setValue(toMm(o.width));
        edtHeight->setValue(toMm(o.height));
        m_textRow->setVisible(o.kind == TObjectKind::Memo);
        m_pictureRows->setVisible(o.kind == TObjectKind::Picture);
        const TReportFont font = effectiveFont(report, m_objects.first());
        cbbFont->setCurrentText(font.name);
        // Reverses the font-size handler: a height of -14 becomes 14 × 72 / 96 = 10.5 pt.
        edtFontSize->setValue(std::abs(font.height) * 72 / 96);
        chkBold->setChecked(font.style & FontBold);
        chkItalic->setChecked(font.style & FontItalic);
        chkParentFont->setChecked(o.parentFont);
        cbbHAlign->setCurrentIndex(int(o.hAlign));
        cbbVAlign->setCurrentIndex(int(o.vAlign));
        showColor(btnTextColor, font.color);
        cbbDisplayKind->setCurrentIndex(int(o.displayKind));
        edtDisplayFormat->setText(o.displayFormat);
        chkWordWrap->setChecked(o.wordWrap);
        edtPictureFile->setText(o.fileLink);
        // Empty when there is no field; the field alone when it has no data set; otherwise
        // set.field, matching the parsing in the field handler.
        cbbPictureField->setCurrentText(o.dataField.isEmpty()     ? QString()
                                        : o.dataSetName.isEmpty() ? o.dataField
                                                                  : o.dataSetName + '.' + o.dataField);
        chkFrameLeft->setChecked(o.frame.sides & FrameLeft);
        chkFrameRight->setChecked(o.frame.sides & FrameRight);
        chkFrameTop->setChecked(o.frame.sides & FrameTop);
        chkFrameBottom->setChecked(o.frame.sides & FrameBottom);
        edtFrameWidth->setValue(o.frame.width);
        showColor(btnFrameColor, o.frame.color);
        showColor(btnFillColor, o.color);
    } else if (m_band >= 0) {
        const TReportBand &b = page.bands[m_band];
        edtBandName->setText(b.name);
        cbbBandKind->setCurrentIndex(cbbBandKind->findData(int(b.kind)));
        edtBandHeight->setValue(toMm(b.height));
        cbbDataSet->setCurrentText(b.dataSetName);
        const bool data = IsDataBand(b.kind);
        cbbDataSet->setEnabled(data);
        edtRowCount->setEnabled(data);
        edtFixedRowCount->setEnabled(data);
        edtRowCount->setValue(b.rowCount);
        edtFixedRowCount->setValue(b.fixedRowCount);
    } else {
        // Starts at the custom item. A choice matches when its sides lie within 0.05 mm of the
        // page's sides in portrait order, and the last match wins.
        int choice = int(DesignPaperChoices().size());
        const QList<TPaperChoice> choices = DesignPaperChoices();
        const double w = page.landscape ? page.paperHeight : page.paperWidth;
        const double h = page.landscape ? page.paperWidth : page.paperHeight;
        for (int i = 0; i < choices.size(); ++i)
            if (std::abs(choices[i].width - w) < 0.05 && std::abs(choices[i].height - h) < 0.05)
                choice = i;
        cbbPaper->setCurrentIndex(choice);
        edtPaperWidth->setValue(page.paperWidth);
        edtPaperHeight->setValue(page.paperHeight);
        cbbOrientation->setCurrentIndex(page.landscape ? 1 : 0);
        edtMarginLeft->setValue(page.leftMargin);
        edtMarginRight->setValue(page.rightMargin);
        edtMarginTop->setValue(page.topMargin);
        edtMarginBottom->setValue(page.bottomMargin);
        const TDesignBackground b = DesignBackground(page);
        edtBackground->setText(b.file);
        edtBackLeft->setValue(b.left);
        edtBackTop->setValue(b.top);
        edtBackWidth->setValue(b.width);
        edtBackHeight->setValue(b.height);
        // The position and size boxes and the clear button work only while a background file is
        // set.
        for (QWidget *w : {static_cast<QWidget *>(edtBackLeft), static_cast<QWidget *>(edtBackTop),
                           static_cast<QWidget *>(edtBackWidth), static_cast<QWidget *>(edtBackHeight),
                           static_cast<QWidget *>(btnBackgroundClear)})
            w->setEnabled(!b.file.isEmpty());
    }
    m_loading = false;
}

void TDesignerProperties::editObjects(const QString &text, const std::function<void(TReportObject &)> &edit)
{
    if (m_loading || m_objects.isEmpty())
        return;
    // The selection is copied before apply, so the loop is not affected if m_objects changes while
    // apply runs (refresh edits m_objects).
    const TDesignRefs refs = m_objects;
    m_design->apply(text, [&](TReport &r) {
        for (const TDesignRef &ref : refs)
            if (TReportObject *o = DesignObject(r, ref))
                edit(*o);
    });
}

void TDesignerProperties::editFonts(const QString &text, const std::function<void(TReportFont &)> &edit)
{
    if (m_loading || m_objects.isEmpty())
        return;
    const TDesignRefs refs = m_objects;
    m_design->apply(text, [&](TReport &r) {
        for (const TDesignRef &ref : refs) {
            TReportObject *o = DesignObject(r, ref);
            if (!o)
                continue;
            // An object on its band's font takes that font as its own first.
            const TReportFont font = effectiveFont(r, ref);
            TReportFont changed = font;
            edit(changed);
            if (changed == font)
                continue;
            o->font = changed;
            o->parentFont = false;
        }
    });
}

void TDesignerProperties::editBand(const QString &text, const std::function<void(TReportBand &)> &edit)
{
    // Nothing to edit when no band is shown.
    if (m_loading || m_band < 0)
        return;
    m_design->editBand(m_page, m_band, text, edit);
}

void TDesignerProperties::editPage(const QString &text, const std::function<void(TReportPage &)> &edit)
{
    if (m_loading)
        return;
    m_design->editPage(m_page, text, edit);
}

void TDesignerProperties::applyGeometry()
{
    if (m_loading || m_objects.isEmpty())
        return;
    // Only what was typed: a value the box merely shows rounded stays as stored.
    const double left = edtLeft->value(), top = edtTop->value(), width = edtWidth->value(),
                 height = edtHeight->value();
    const TReport &report = m_design->report();
    const TReportObject &first = *DesignObject(report, m_objects.first());
    // Changes are judged against the first object only. Example: with three objects selected,
    // typing a new left of 20 mm moves all three to 20 mm and keeps each one's own top, width and
    // height.
    const bool l = differs(edtLeft, toMm(first.left)), t = differs(edtTop, toMm(first.top)),
               w = differs(edtWidth, toMm(first.width)), h = differs(edtHeight, toMm(first.height));
    if (!l && !t && !w && !h)
        return;
    editObjects(QStringLiteral("改变位置"), [&](TReportObject &o) {
        if (l)
            o.left = toPixels(left);
        if (t)
            o.top = toPixels(top);
        if (w)
            o.width = toPixels(width);
        if (h)
            o.height = toPixels(height);
    });
}

void TDesignerProperties::applyPaper()
{
    if (m_loading)
        return;
    const TReportPage &page = m_design->report().pages[m_page];
    // A change to either side writes both sides, together with a new paper-size code. Each margin
    // is written only when its box differs.
    const bool size = differs(edtPaperWidth, page.paperWidth) || differs(edtPaperHeight, page.paperHeight);
    editPage(QStringLiteral("页面"), [&](TReportPage &p) {
        if (size) {
            p.paperWidth = edtPaperWidth->value();
            p.paperHeight = edtPaperHeight->value();
            p.paperSize = 256;
        }
        if (differs(edtMarginLeft, p.leftMargin))
            p.leftMargin = edtMarginLeft->value();
        if (differs(edtMarginRight, p.rightMargin))
            p.rightMargin = edtMarginRight->value();
        if (differs(edtMarginTop, p.topMargin))
            p.topMargin = edtMarginTop->value();
        if (differs(edtMarginBottom, p.bottomMargin))
            p.bottomMargin = edtMarginBottom->value();
    });
}

void TDesignerProperties::applyBackground()
{
    // Does nothing while no background file is set. Otherwise only the boxes that differ are
    // written.
    editPage(QStringLiteral("背景图片"), [&](TReportPage &p) {
        TDesignBackground b = DesignBackground(p);
        if (b.file.isEmpty())
            return;
        if (differs(edtBackLeft, b.left))
            b.left = edtBackLeft->value();
        if (differs(edtBackTop, b.top))
            b.top = edtBackTop->value();
        if (differs(edtBackWidth, b.width))
            b.width = edtBackWidth->value();
        if (differs(edtBackHeight, b.height))
            b.height = edtBackHeight->value();
        SetDesignBackground(p, b);
    });
}

void TDesignerProperties::chooseColor(const QString &text, int which)
{
    // Colours apply only to selected objects. The dialog starts at the first object's colour.
    if (m_objects.isEmpty())
        return;
    const TReportObject &o = *DesignObject(m_design->report(), m_objects.first());
    const QColor current = which == 0   ? effectiveFont(m_design->report(), m_objects.first()).color
                           : which == 1 ? o.frame.color
                                        : o.color;
    // The alpha channel is offered so a colour can be made transparent. Cancelling returns an
    // invalid colour, and nothing changes.
    const QColor color = QColorDialog::getColor(current, this, text, QColorDialog::ShowAlphaChannel);
    if (!color.isValid())
        return;
    if (which == 0) {
        // Text colour belongs to the font, so it goes through editFonts and may take an object off
        // its band's font.
        editFonts(text, [&](TReportFont &f) { f.color = color; });
        return;
    }
    editObjects(text, [&](TReportObject &object) {
        if (which == 1) {
            object.frame.color = color;
        } else {
            object.color = color;
        }
    });
}
