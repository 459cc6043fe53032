#include "maintenance/ufrmDatabaseBackup.h"

#include "config/Clock.h"
#include "config/IniHelper.h"
#include "maintenance/ApplyLanguage.h"
#include "maintenance/DatabaseBackup.h"
#include "store/Messages.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString timeOfDay()
{
    return Clock::now().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

TfrmDatabaseBackup::TfrmDatabaseBackup(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDatabaseBackup"));
    setWindowTitle(QStringLiteral("备份数据"));

    lbl1 = new QLabel(QStringLiteral("备份数据是将数据生成另一个文件存放，在当前数据意外损坏时，\r\n"
                                     "可以将备份的数据恢复，备份数据可以将您的损失减少到最小。\r\n"
                                     "在每次关闭软件时会自动备份一次数据！"),
                      this);
    lbl1->setObjectName(QStringLiteral("lbl1"));

    lbl2 = new QLabel(QStringLiteral("备份目录"), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    // Shows the folder; it changes only through the folder chooser.
    edtPath = new QLineEdit(this);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    edtPath->setMinimumWidth(360);
    edtPath->setReadOnly(true);
    lbl2->setBuddy(edtPath);
    imgSelect = new QToolButton(this);
    imgSelect->setObjectName(QStringLiteral("imgSelect"));
    imgSelect->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    imgSelect->setToolTip(QStringLiteral("选择图片"));
    imgSelect->setAutoRaise(true);

    lblMsg = new QLabel(QStringLiteral("提示"), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));

    btnOpen = new QPushButton(QStringLiteral("打开备份目录"), this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnBackup = new QPushButton(QStringLiteral("备份"), this);
    btnBackup->setObjectName(QStringLiteral("btnBackup"));
    btnClose = new QPushButton(QStringLiteral("退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *button : {btnOpen, btnBackup, btnClose})
        button->setAutoDefault(false);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(lbl2);
    pathRow->addWidget(edtPath, 1);
    pathRow->addWidget(imgSelect);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(btnOpen);
    buttonRow->addStretch(1);
    buttonRow->addWidget(btnBackup);
    buttonRow->addWidget(btnClose);
    auto *root = new QVBoxLayout(this);
    root->addWidget(lbl1);
    root->addSpacing(12);
    root->addLayout(pathRow);
    root->addWidget(lblMsg);
    root->addStretch(1);
    root->addLayout(buttonRow);
    resize(493, 257);

    connect(imgSelect, &QToolButton::clicked, this, &TfrmDatabaseBackup::imgSelectClick);
    connect(btnOpen, &QPushButton::clicked, this, &TfrmDatabaseBackup::btnOpenClick);
    connect(btnBackup, &QPushButton::clicked, this, &TfrmDatabaseBackup::btnBackupClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmDatabaseBackup::btnCloseClick);
}

void TfrmDatabaseBackup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmDatabaseBackup::FormShow()
{
    edtPath->setText(BackupFolder());
    ApplyLanguage(this);
}

void TfrmDatabaseBackup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmDatabaseBackup::btnBackupClick()
{
    if (BackupDatabase(BackupFolder()))
        lblMsg->setText(QStringLiteral("提示：备份数据成功 ") + timeOfDay());
    else
        lblMsg->setText(QStringLiteral("提示：备份数据失败 ") + timeOfDay());
}

void TfrmDatabaseBackup::imgSelectClick()
{
    const QString folder = Prompts().existingDirectory(QStringLiteral("选择备份目录"), QString());
    if (folder.isEmpty())
        return;
    SetBackupFolder(folder);
    edtPath->setText(folder);
    IniWriteString(QStringLiteral("Main"), QStringLiteral("DatabaseBackupPath"), folder);
}

void TfrmDatabaseBackup::btnOpenClick()
{
    const QString folder = BackupFolder();
    if (QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    else
        MsgPlain(QStringLiteral("尚未备份，目录不存在！"));
}

void TfrmDatabaseBackup::btnCloseClick()
{
    close();
}
