/*
 * The restore window built on the shared backup-and-restore frame. It adds the backup list between
 * the explanation and the path box and keeps the two in step: a choice in the list writes the
 * path, and a typed path chooses its row. A restore takes whatever the box holds and checks only
 * that it names an existing file. StartRestore does the checking and copying, and its outcome is
 * passed on through restoreFinished() and, on success, restored().
 */
#include "maintenance/ufrmDatabaseRestore.h"

#include "maintenance/DatabaseBackup.h"
#include "store/Messages.h"
#include "users/CurrentUser.h"
#include "widgets/ApplyLanguage.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

// The texts follow TTexts in order: object name, caption, intro, path label, action name, action
// text, size. btnRestore is taken from actionButton() once the base constructor has built that
// button, so it exists before the body connects it.
TfrmDatabaseRestore::TfrmDatabaseRestore(QWidget *parent)
    : TfrmDatabaseFile(
          {QStringLiteral("frmDatabaseRestore"), QStringLiteral("还原数据"),
           QStringLiteral("还原数据是指在当前数据意外损坏时，可以使用原先备份的数据进行还原，\r\n"
                          "在每次关闭软件时会自动备份一次数据！\r\n\r\n"
                          "注意：还原数据会将当前软件中所有的数据恢复到备份时的状态！请谨慎操作！"),
           QStringLiteral("还原文件"), QStringLiteral("btnRestore"), QStringLiteral("还原"), QSize(780, 500)},
          parent),
      btnRestore(actionButton())
{
    lblList = new QLabel(QStringLiteral("备份目录中的备份文件（最新的在前）："), this);
    lblList->setObjectName(QStringLiteral("lblList"));
    lstBackups = new TBackupList(this);
    lstBackups->setMinimumHeight(160);
    addList(lblList, lstBackups);
    // setText does not send textEdited, so a choice made in the list never comes back to the list
    // as a typed path.
    connect(lstBackups, &TBackupList::fileChosen, edtPath, &QLineEdit::setText);
    // A typed path chooses its row when it is one of the listed files.
    connect(edtPath, &QLineEdit::textEdited, lstBackups,
            [this](const QString &text) { lstBackups->selectFile(text.trimmed()); });
    // The cell's row and column are dropped, and the restore takes the text of the path box.
    connect(lstBackups, &QTableWidget::cellDoubleClicked, this, &TfrmDatabaseRestore::btnRestoreClick);
    connect(btnRestore, &QPushButton::clicked, this, &TfrmDatabaseRestore::btnRestoreClick);
    ApplyLanguage(this);
}

void TfrmDatabaseRestore::showEvent(QShowEvent *event)
{
    // The base handler runs first. Spontaneous shows, sent by the window system when the window is
    // un-minimized, leave the list as it is.
    QDialog::showEvent(event);
    // Backups come and go (one at every exit): listed afresh each time. A path
    // already in the box stays; an empty box takes the preferred backup.
    if (!event->spontaneous())
        lstBackups->listFolder(BackupFolder(), edtPath->text().trimmed());
}

void TfrmDatabaseRestore::imgSelectClick()
{
    // An empty result means the chooser was cancelled, and the box and list stay unchanged.
    const QString file = Prompts().openFileName(QStringLiteral("选择备份文件"), BackupFolder(),
                                                QStringLiteral("备份文件 (*.bak);;所有文件 (*)"));
    if (!file.isEmpty()) {
        edtPath->setText(file);
        // A file outside the list leaves no row chosen, and fileChosen() is not sent, so the box
        // keeps the file just picked.
        lstBackups->selectFile(file);
    }
}

void TfrmDatabaseRestore::btnRestoreClick()
{
    if (!CurrentUserIsAdministrator()) {
        lblMsg->setText(QStringLiteral("提示：只有管理员才能还原数据 ") + timeOfDay());
        return;
    }
    if (!MsgConfirm(RestoreQuestion()))
        return;
    const QString path = edtPath->text().trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        lblMsg->setText(QStringLiteral("提示：请选择备份文件进行还原 ") + timeOfDay());
        return;
    }
    // A restore already running is not started twice.
    if (m_restoring)
        return;
    // The flag and the disabled button are undone only in the callback, which runs whichever way
    // the restore ends.
    m_restoring = true;
    btnRestore->setEnabled(false);
    StartRestore(this, path, [this](bool ok, const QString &why) {
        m_restoring = false;
        btnRestore->setEnabled(true);
        if (!ok) {
            lblMsg->setText(QStringLiteral("提示：还原数据失败！"));
            MsgError(why);
            emit restoreFinished(false);
            return;
        }
        MsgHint(QStringLiteral("提示：还原数据成功，请重新运行程序！"));
        emit restoreFinished(true);
        emit restored();
    });
}

void TfrmDatabaseRestore::btnOpenClick()
{
    openBackupFolder(MsgHint);
}
