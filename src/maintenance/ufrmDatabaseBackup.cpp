/*
 * Turns the shared backup/restore dialog into the backup window. It shows the program-wide backup
 * folder, and the folder chooser updates that folder, the path field and the ini setting together.
 * The backup button and the main window's closing backup both go through startBackup, which runs a
 * TBackupJob and counts the jobs still running in m_running. The button comes back only when the
 * last job ends, and each outcome is written to lblMsg and emitted.
 */
#include "maintenance/ufrmDatabaseBackup.h"

#include "config/IniHelper.h"
#include "maintenance/DatabaseBackup.h"
#include "store/Messages.h"
#include "widgets/ApplyLanguage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TfrmDatabaseBackup::TfrmDatabaseBackup(QWidget *parent)
    : TfrmDatabaseFile({QStringLiteral("frmDatabaseBackup"), QStringLiteral("备份数据"),
                        QStringLiteral("备份数据是将数据生成另一个文件存放，在当前数据意外损坏时，\r\n"
                                       "可以将备份的数据恢复，备份数据可以将您的损失减少到最小。\r\n"
                                       "在每次关闭软件时会自动备份一次数据！"),
                        QStringLiteral("备份目录"), QStringLiteral("btnBackup"), QStringLiteral("备份"),
                        QSize(493, 257)},
                       parent),
      btnBackup(actionButton())
{
    // Shows the folder; it changes only through the folder chooser.
    edtPath->setReadOnly(true);
    connect(btnBackup, &QPushButton::clicked, this, &TfrmDatabaseBackup::btnBackupClick);
}

void TfrmDatabaseBackup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows that the program asks for are not spontaneous, so the folder and the language are
    // refreshed then, but not when the window system re-exposes the window.
    if (!event->spontaneous())
        FormShow();
}

void TfrmDatabaseBackup::FormShow()
{
    edtPath->setText(BackupFolder());
    ApplyLanguage(this);
}

void TfrmDatabaseBackup::btnBackupClick()
{
    startBackup(TBackupKind::ByHand);
}

TBackupJob *TfrmDatabaseBackup::startBackup(TBackupKind kind)
{
    // The folder is read at this moment; the window is the job's parent.
    auto *job = new TBackupJob(BackupFolder(), kind, this);
    // The lambda carries the job, so the handler knows which of several running jobs has ended.
    connect(job, &TBackgroundJob::finished, this, [this, job] { backupDone(job); });
    // The button stays disabled while any job is still running.
    ++m_running;
    btnBackup->setEnabled(false);
    lblMsg->setText(QStringLiteral("提示：正在备份数据…"));
    job->start();
    return job;
}

void TfrmDatabaseBackup::backupDone(TBackupJob *job)
{
    // The result is copied before the job is scheduled for deletion; deleteLater avoids deleting
    // the job inside its own finished signal.
    const TBackupResult result = job->result();
    job->deleteLater();
    if (--m_running == 0)
        btnBackup->setEnabled(true);
    if (result.ok)
        lblMsg->setText(QStringLiteral("提示：备份数据成功 ") + timeOfDay());
    else
        lblMsg->setText(QStringLiteral("提示：备份数据失败 ") + timeOfDay() + QStringLiteral("  ") +
                        result.why);
    // Emitted on success and on failure alike.
    emit backupFinished(result.ok, result.why);
}

void TfrmDatabaseBackup::imgSelectClick()
{
    // An empty answer means the chooser was cancelled, and nothing changes.
    const QString folder = Prompts().existingDirectory(QStringLiteral("选择备份目录"), QString());
    if (folder.isEmpty())
        return;
    // The folder is set program-wide, shown, and stored under Main/DatabaseBackupPath, the key
    // LoadBackupFolderSetting reads back.
    SetBackupFolder(folder);
    edtPath->setText(folder);
    IniWriteString(QStringLiteral("Main"), QStringLiteral("DatabaseBackupPath"), folder);
}

void TfrmDatabaseBackup::btnOpenClick()
{
    openBackupFolder(MsgPlain);
}
