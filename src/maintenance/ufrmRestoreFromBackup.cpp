/*
 * The restore window offered when the database cannot be opened: the problem, the backup folder
 * and its list, a status line and three buttons. It has no path box, so the list's chosen row is
 * the only source of the file. Another file is brought in by adding it to the list. The list is
 * filled at construction. The dialog is accepted only when StartRestore reports success, so the
 * caller can tell a restore from a cancel.
 */
#include "maintenance/ufrmRestoreFromBackup.h"

#include "config/Clock.h"
#include "maintenance/DatabaseBackup.h"
#include "maintenance/ufrmDatabaseFile.h"
#include "store/Messages.h"
#include "widgets/ApplyLanguage.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRestoreFromBackup::TfrmRestoreFromBackup(const QString &problem, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmRestoreFromBackup"));
    setWindowTitle(QStringLiteral("从备份还原"));
    setModal(true);

    lblProblem = new QLabel(problem, this);
    lblProblem->setObjectName(QStringLiteral("lblProblem"));
    lblProblem->setWordWrap(true);
    // The problem text is made at run time and marked noTranslate so that custom texts leave it as
    // given. It can be selected with the mouse, so it can be copied.
    lblProblem->setProperty("noTranslate", true);
    lblProblem->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *lblList = new QLabel(QStringLiteral("选择要还原的备份文件（最新的在前）："), this);
    lblList->setObjectName(QStringLiteral("lblList"));
    lblFolder = new QLabel(this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    lblFolder->setProperty("noTranslate", true);
    lblFolder->setWordWrap(true);
    lstBackups = new TBackupList(this);
    lstBackups->setMinimumHeight(180);
    lblList->setBuddy(lstBackups);

    lblMsg = new QLabel(QStringLiteral("提示"), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setProperty("noTranslate", true);
    lblMsg->setWordWrap(true);

    btnOther = new QPushButton(QStringLiteral("选择其他文件…"), this);
    btnOther->setObjectName(QStringLiteral("btnOther"));
    btnRestore = new QPushButton(QStringLiteral("还原"), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // None of the buttons becomes the default, so Enter pressed in the list neither starts a
    // restore nor opens the chooser.
    for (QPushButton *button : {btnOther, btnRestore, btnCancel})
        button->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnOther);
    buttons->addStretch(1);
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnCancel);
    auto *root = new QVBoxLayout(this);
    root->addWidget(lblProblem);
    root->addSpacing(8);
    root->addWidget(lblList);
    root->addWidget(lblFolder);
    // Stretch factor 1 gives the list all the height the window gains when resized.
    root->addWidget(lstBackups, 1);
    root->addWidget(lblMsg);
    root->addLayout(buttons);
    resize(780, 460);

    connect(btnOther, &QPushButton::clicked, this, &TfrmRestoreFromBackup::btnOtherClick);
    connect(btnRestore, &QPushButton::clicked, this, &TfrmRestoreFromBackup::btnRestoreClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstBackups, &QTableWidget::cellDoubleClicked, this, &TfrmRestoreFromBackup::btnRestoreClick);

    ApplyLanguage(this);
    // Listing runs last, after every widget exists, so the first show already has the folder and
    // its rows.
    ListBackups();
}

void TfrmRestoreFromBackup::ListBackups()
{
    // The folder setting is loaded before BackupFolder() is asked, and that one folder is then
    // both shown and listed.
    LoadBackupFolderSetting();
    const QString folder = BackupFolder();
    lblFolder->setText(QStringLiteral("备份目录：") + QDir::toNativeSeparators(folder));
    lstBackups->listFolder(folder);
    // Rows are added for the files at once, while their contents are read later in the background.
    // So count() already tells whether the folder has any files.
    if (lstBackups->count() > 0) {
        lstBackups->setFocus();
    } else {
        lblMsg->setText(QStringLiteral("提示：备份目录中没有备份文件，请选择其他文件"));
    }
}

QString TfrmRestoreFromBackup::chosenFile() const
{
    return lstBackups->chosenFile();
}

void TfrmRestoreFromBackup::btnOtherClick()
{
    const QString file = Prompts().openFileName(QStringLiteral("选择备份文件"), BackupFolder(),
                                                QStringLiteral("备份文件 (*.bak);;所有文件 (*)"));
    if (file.isEmpty())
        return;
    // addFile() puts the file at the top and chooses it, or chooses its row if it is already
    // listed. chosenFile() then returns it.
    lstBackups->addFile(file);
}

void TfrmRestoreFromBackup::btnRestoreClick()
{
    // This check comes first, so a double click during a running restore asks nothing.
    if (m_restoring)
        return;
    const QString path = chosenFile();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        // The time is in HH:mm:ss, as in 14:05:09, so repeated clicks show a changed message.
        lblMsg->setText(QStringLiteral("提示：请选择备份文件进行还原 ") +
                        Clock::now().toString(QStringLiteral("HH:mm:ss")));
        return;
    }
    if (!MsgConfirm(RestoreQuestion()))
        return;
    m_restoring = true;
    btnRestore->setEnabled(false);
    StartRestore(this, path, [this](bool ok, const QString &why) {
        m_restoring = false;
        btnRestore->setEnabled(true);
        // restoreFinished() is sent before either outcome is handled. After a failure the dialog
        // stays open for another choice. Success closes it as Accepted.
        emit restoreFinished(ok);
        if (!ok) {
            lblMsg->setText(QStringLiteral("提示：还原数据失败！"));
            MsgError(why);
            return;
        }
        accept();
    });
}
