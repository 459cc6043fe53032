/*
 * A fixed-size window for the number settings of new delivery notes: a custom prefix, a date
 * prefix and a starting number, joined into a live preview. Each time the window is shown,
 * LoadDeliveryNOSetting reads the stored settings into the controls and UpdateNOPreview composes
 * the preview again. Every checkbox click and every edit change also calls UpdateNOPreview.
 * btnSaveClick writes the settings back through SetNumberingSetting and emits saved(), so
 * listeners compose the shown number anew.
 */
#include "delivery/ufrmDeliveryNO.h"

#include "config/Clock.h"
#include "delivery/DeliveryNumber.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/StatusLabel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Builds a grid of label and editor rows, with the message label and the Save button below it.
// ApplyLanguage runs last, once every child widget exists.
TfrmDeliveryNO::TfrmDeliveryNO(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDeliveryNO"));
    setWindowTitle(QStringLiteral("送货单号"));
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(420, 312);

    auto *lbl1 = new QLabel(QStringLiteral("注意: 送货单号不允许出现重复！"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setStyleSheet(QStringLiteral("color: #b03a2e;"));
    chkNOPreCustom = new QCheckBox(QStringLiteral("自定义前缀"), this);
    chkNOPreCustom->setObjectName(QStringLiteral("chkNOPreCustom"));
    edtNOPreCustom = new QLineEdit(QStringLiteral("A"), this);
    edtNOPreCustom->setObjectName(QStringLiteral("edtNOPreCustom"));
    edtNOPreCustom->setAccessibleName(QStringLiteral("自定义前缀"));
    chkNOPreDate = new QCheckBox(QStringLiteral("加日期前缀"), this);
    chkNOPreDate->setObjectName(QStringLiteral("chkNOPreDate"));
    edtNOPreDate = new QLineEdit(QStringLiteral("A"), this);
    edtNOPreDate->setObjectName(QStringLiteral("edtNOPreDate"));
    // The date field is read-only because LoadDeliveryNOSetting always fills it with today's date,
    // so its checkbox only decides whether that date is used.
    edtNOPreDate->setReadOnly(true);
    edtNOPreDate->setAccessibleName(QStringLiteral("加日期前缀"));
    auto *lbl2 = new QLabel(QStringLiteral("自定义起始数"), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    edtBeginNum = new QLineEdit(QStringLiteral("0000001"), this);
    edtBeginNum->setObjectName(QStringLiteral("edtBeginNum"));
    // The validator accepts only digits, and it also accepts an empty text; btnSaveClick refuses
    // the empty case.
    edtBeginNum->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtBeginNum));
    lbl2->setBuddy(edtBeginNum);
    auto *lbl3 = new QLabel(QStringLiteral("最终编号预览"), this);
    lbl3->setObjectName(QStringLiteral("lbl3"));
    lblPreview = new QLabel(QStringLiteral("A0000001"), this);
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    lblPreview->setProperty("noTranslate", true);
    QFont bold = lblPreview->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    lblPreview->setFont(bold);
    lbl3->setBuddy(lblPreview);
    lblMsg = new TStatusLabel(QStringLiteral("提示:"), false, this);
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));

    auto *grid = new QGridLayout;
    grid->addWidget(chkNOPreCustom, 0, 0);
    grid->addWidget(edtNOPreCustom, 0, 1);
    grid->addWidget(chkNOPreDate, 1, 0);
    grid->addWidget(edtNOPreDate, 1, 1);
    grid->addWidget(lbl2, 2, 0);
    grid->addWidget(edtBeginNum, 2, 1);
    grid->addWidget(lbl3, 3, 0);
    grid->addWidget(lblPreview, 3, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblMsg, 1);
    bottom->addWidget(btnSave);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl1);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(bottom);

    // clicked is emitted for user clicks, not for setChecked, so LoadDeliveryNOSetting calls
    // UpdateNOPreview itself after setting the boxes.
    connect(chkNOPreCustom, &QCheckBox::clicked, this, &TfrmDeliveryNO::UpdateNOPreview);
    connect(chkNOPreDate, &QCheckBox::clicked, this, &TfrmDeliveryNO::UpdateNOPreview);
    for (QLineEdit *edit : {edtNOPreCustom, edtNOPreDate, edtBeginNum})
        connect(edit, &QLineEdit::textChanged, this, &TfrmDeliveryNO::UpdateNOPreview);
    connect(btnSave, &QPushButton::clicked, this, &TfrmDeliveryNO::btnSaveClick);
    ApplyLanguage(this);
}

void TfrmDeliveryNO::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The settings are reloaded on every show, so settings changed elsewhere and today's date are
    // current each time the window opens.
    LoadDeliveryNOSetting();
}

void TfrmDeliveryNO::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TfrmDeliveryNO::LoadDeliveryNOSetting()
{
    // The date prefix is six digits: two each for year, month and day.
    edtNOPreDate->setText(Clock::today().toString(QStringLiteral("yyMMdd")));
    edtNOPreCustom->setText(NumberingSetting(QStringLiteral("DeliveryNOPreCustom")));
    // The custom box is checked exactly when a custom prefix is stored; an empty stored prefix
    // leaves the box unchecked and the field empty.
    chkNOPreCustom->setChecked(!edtNOPreCustom->text().isEmpty());
    chkNOPreDate->setChecked(ParseDeliveryNOPreDate(NumberingSetting(QStringLiteral("DeliveryNOPreDate"))));
    edtBeginNum->setText(NumberingSetting(QStringLiteral("DeliveryNOBeginNum")));
    UpdateNOPreview();
}

void TfrmDeliveryNO::UpdateNOPreview()
{
    edtNOPreCustom->setEnabled(chkNOPreCustom->isChecked());
    edtNOPreDate->setEnabled(chkNOPreDate->isChecked());
    // An unchecked box adds nothing to the preview. For example, custom "A" checked, date
    // unchecked and begin number "0000001" give "A0000001", the constructor's initial preview.
    FDeliveryNOPreCustom = chkNOPreCustom->isChecked() ? edtNOPreCustom->text().trimmed() : QString();
    FDeliveryNOPreDate = chkNOPreDate->isChecked() ? edtNOPreDate->text().trimmed() : QString();
    FDeliveryNOBeginNum = edtBeginNum->text().trimmed();
    lblPreview->setText(FDeliveryNOPreCustom + FDeliveryNOPreDate + FDeliveryNOBeginNum);
}

void TfrmDeliveryNO::btnSaveClick()
{
    // What gets saved is read straight from the controls, not from the F fields that
    // UpdateNOPreview keeps.
    const QString beginNum = edtBeginNum->text().trimmed();
    if (beginNum.isEmpty()) {
        lblMsg->showMessage(QStringLiteral("起始数不能为空！"));
        edtBeginNum->setFocus();
        return;
    }
    // On a database server the three settings are every PC's.
    SetNumberingSetting(QStringLiteral("DeliveryNOPreCustom"),
                        chkNOPreCustom->isChecked() ? edtNOPreCustom->text().trimmed() : QString());
    // The date prefix is stored as a flag, "-1" for on and "0" for off, not as a date;
    // ParseDeliveryNOPreDate turns it back into the checkbox state on load.
    SetNumberingSetting(QStringLiteral("DeliveryNOPreDate"),
                        chkNOPreDate->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
    SetNumberingSetting(QStringLiteral("DeliveryNOBeginNum"), beginNum);
    // Emitted only after all three settings are written, so a listener that composes the number
    // reads the new values.
    Q_EMIT saved();
    lblMsg->showMessage(QStringLiteral("保存成功！"));
}
