#include "maintenance/ufrmDatabaseRestore.h"

#include "config/Clock.h"
#include "maintenance/ApplyLanguage.h"
#include "maintenance/DatabaseBackup.h"
#include "store/Messages.h"
#include "users/CurrentUser.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

TfrmDatabaseRestore::TfrmDatabaseRestore(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDatabaseRestore"));
    setWindowTitle(QStringLiteral("还原数据"));

    lbl1 =
        new QLabel(QStringLiteral("还原数据是指在当前数据意外损坏时，可以使用原先备份的数据进行还原，\r\n"
                                  "在每次关闭软件时会自动备份一次数据！\r\n\r\n"
                                  "注意：还原数据会将当前软件中所有的数据恢复到备份时的状态！请谨慎操作！"),
                   this);
    lbl1->setObjectName(QStringLiteral("lbl1"));

    lbl2 = new QLabel(QStringLiteral("还原文件"), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    edtPath = new QLineEdit(this);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    edtPath->setMinimumWidth(360);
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
    btnRestore = new QPushButton(QStringLiteral("还原"), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnClose = new QPushButton(QStringLiteral("退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *button : {btnOpen, btnRestore, btnClose})
        button->setAutoDefault(false);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(lbl2);
    pathRow->addWidget(edtPath, 1);
    pathRow->addWidget(imgSelect);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(btnOpen);
    buttonRow->addStretch(1);
    buttonRow->addWidget(btnRestore);
    buttonRow->addWidget(btnClose);
    auto *root = new QVBoxLayout(this);
    root->addWidget(lbl1);
    root->addSpacing(12);
    root->addLayout(pathRow);
    root->addWidget(lblMsg);
    root->addStretch(1);
    root->addLayout(buttonRow);
    resize(493, 250);

    connect(imgSelect, &QToolButton::clicked, this, &TfrmDatabaseRestore::imgSelectClick);
    connect(btnOpen, &QPushButton::clicked, this, &TfrmDatabaseRestore::btnOpenClick);
    connect(btnRestore, &QPushButton::clicked, this, &TfrmDatabaseRestore::btnRestoreClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmDatabaseRestore::btnCloseClick);

    ApplyLanguage(this);
}

void TfrmDatabaseRestore::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmDatabaseRestore::imgSelectClick()
{
    const QString file = Prompts().openFileName(QStringLiteral("选择备份文件"), BackupFolder(),
                                                QStringLiteral("备份文件 (*.bak);;所有文件 (*)"));
    if (!file.isEmpty())
        edtPath->setText(file);
}

void TfrmDatabaseRestore::btnRestoreClick()
{
    if (!CurrentUserIsAdministrator()) {
        lblMsg->setText(QStringLiteral("提示：只有管理员才能还原数据 ") + timeOfDay());
        return;
    }
    if (!MsgConfirm(QStringLiteral("还原数据会将当前软件中所有的数据恢复到备份时的状态，且不能恢复！\r\r"
                                   "先【是】执行操作，选【否】取消操作")))
        return;
    const QString path = edtPath->text().trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        lblMsg->setText(QStringLiteral("提示：请选择备份文件进行还原 ") + timeOfDay());
        return;
    }
    QString why;
    if (!RestoreDatabase(path, &why)) {
        lblMsg->setText(QStringLiteral("提示：还原数据失败！"));
        MsgError(why);
        return;
    }
    MsgHint(QStringLiteral("提示：还原数据成功，请重新运行程序！"));
    emit restored();
}

void TfrmDatabaseRestore::btnOpenClick()
{
    const QString folder = BackupFolder();
    if (QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    else
        MsgHint(QStringLiteral("尚未备份，目录不存在！"));
}

void TfrmDatabaseRestore::btnCloseClick()
{
    close();
}
