/*
 * Builds the about window: a logo and name heading, a grid of version, data folder and licence,
 * and an OK button. The data folder is filled in on every show, and the size is adjusted then.
 * Enter and Escape go to CloseOnEnterOrEscape; other keys go to QWidget.
 */
#include "users/ufrmAbout.h"

#include "TavrinVersion.h"
#include "config/AppPaths.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/WindowKeys.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *valueLabel(const QString &name, QWidget *parent)
{
    // Each value label carries the noTranslate property and can be selected with mouse or
    // keyboard, so a version or path can be copied.
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setProperty("noTranslate", true); // a version or a path, the same in every language
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    // The SVG icon is rendered at 64 by 64 for the logo.
    imgLogo->setPixmap(QIcon(QStringLiteral(":/icons/tavrin.svg")).pixmap(64, 64));
    imgLogo->setAccessibleName(QStringLiteral("Tavrin"));

    auto *lblName = new QLabel(QStringLiteral("Tavrin"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setProperty("noTranslate", true);
    QFont big = lblName->font();
    // The name is drawn bold at 1.6 times the label's default point size.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblName->setFont(big);
    auto *lblPurpose = new QLabel(QStringLiteral("送货单的填写、保存与打印"), this);
    lblPurpose->setObjectName(QStringLiteral("lblPurpose"));

    auto *lblVersionCaption = new QLabel(QStringLiteral("版本："), this);
    lblVersionCaption->setObjectName(QStringLiteral("lblVersionCaption"));
    lblVersion = valueLabel(QStringLiteral("lblVersion"), this);
    // The version text is fixed at build time by the TAVRIN_VERSION_TEXT macro.
    lblVersion->setText(QStringLiteral(TAVRIN_VERSION_TEXT));
    auto *lblDataDirCaption = new QLabel(QStringLiteral("数据目录："), this);
    lblDataDirCaption->setObjectName(QStringLiteral("lblDataDirCaption"));
    // Left empty here: showEvent sets the folder each time the window opens.
    lblDataDir = valueLabel(QStringLiteral("lblDataDir"), this);
    auto *lblLicence = new QLabel(QStringLiteral("许可证：GPL-3.0-or-later"), this);
    lblLicence->setObjectName(QStringLiteral("lblLicence"));
    // Buddies link each caption to the value it names.
    lblVersionCaption->setBuddy(lblVersion);
    lblDataDirCaption->setBuddy(lblDataDir);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QWidget::close);

    auto *heading = new QVBoxLayout;
    heading->addWidget(lblName);
    heading->addWidget(lblPurpose);
    auto *top = new QHBoxLayout;
    top->addWidget(imgLogo);
    top->addLayout(heading, 1);

    auto *facts = new QGridLayout;
    facts->addWidget(lblVersionCaption, 0, 0);
    facts->addWidget(lblVersion, 0, 1);
    facts->addWidget(lblDataDirCaption, 1, 0);
    facts->addWidget(lblDataDir, 1, 1);
    facts->addWidget(lblLicence, 2, 0, 1, 2);
    // Column 1 takes the spare width, so a long path widens the value column rather than the
    // captions.
    facts->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    layout->addLayout(top);
    layout->addLayout(facts);
    layout->addLayout(buttons);
    // Called after every widget and object name exists, so the whole tree is covered.
    ApplyLanguage(this);
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    // The folder in use now: $TAVRIN_HOME, beside the program, or the user's own.
    lblDataDir->setText(QDir::toNativeSeparators(AppPaths::dataDir()));
    // The window is resized to fit after the path is set, since the path's length changes its
    // width.
    adjustSize();
    btnOK->setFocus();
    QWidget::showEvent(event);
}

void TfrmAbout::keyPressEvent(QKeyEvent *event)
{
    // Keys that CloseOnEnterOrEscape does not take go on to QWidget.
    if (!CloseOnEnterOrEscape(this, event))
        QWidget::keyPressEvent(event);
}
