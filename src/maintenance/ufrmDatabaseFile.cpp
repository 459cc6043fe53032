#include "maintenance/ufrmDatabaseFile.h"

#include "config/AppPaths.h"
#include "config/Clock.h"
#include "config/InstanceLock.h"
#include "maintenance/DatabaseBackup.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

TfrmDatabaseFile::TfrmDatabaseFile(const TTexts &texts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);

    lbl1 = new QLabel(texts.intro, this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl2 = new QLabel(texts.pathLabel, this);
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
    lblMsg->setProperty("noTranslate", true);
    lblMsg->setWordWrap(true);

    btnOpen = new QPushButton(QStringLiteral("打开备份目录"), this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    m_action = new QPushButton(texts.actionText, this);
    m_action->setObjectName(texts.actionName);
    btnClose = new QPushButton(QStringLiteral("退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *button : {btnOpen, m_action, btnClose})
        button->setAutoDefault(false);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(lbl2);
    pathRow->addWidget(edtPath, 1);
    pathRow->addWidget(imgSelect);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(btnOpen);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_action);
    buttonRow->addWidget(btnClose);
    auto *root = new QVBoxLayout(this);
    root->addWidget(lbl1);
    root->addSpacing(12);
    root->addLayout(pathRow);
    root->addWidget(lblMsg);
    root->addStretch(1);
    root->addLayout(buttonRow);
    resize(texts.size);

    connect(imgSelect, &QToolButton::clicked, this, &TfrmDatabaseFile::imgSelectClick);
    connect(btnOpen, &QPushButton::clicked, this, &TfrmDatabaseFile::btnOpenClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmDatabaseFile::btnCloseClick);
}

void TfrmDatabaseFile::btnCloseClick()
{
    close();
}

QString TfrmDatabaseFile::timeOfDay()
{
    return Clock::now().toString(QStringLiteral("HH:mm:ss"));
}

void TfrmDatabaseFile::openBackupFolder(void (*hint)(const QString &))
{
    const QString folder = BackupFolder();
    if (QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    else
        hint(QStringLiteral("尚未备份，目录不存在！"));
}

void TfrmDatabaseFile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString RestoreQuestion()
{
    return QStringLiteral("还原数据会将当前软件中所有的数据恢复到备份时的状态，且不能恢复！\r\r"
                          "选【是】执行操作，选【否】取消操作");
}

void StartRestore(QWidget *owner, const QString &source,
                  std::function<void(bool ok, const QString &why)> done)
{
    if (AnotherCopyHoldsDataFolder()) {
        done(false, QStringLiteral("本程序的另一个副本正在使用这些数据，请先关闭它：") +
                        QDir::toNativeSeparators(AppPaths::dataDir()));
        return;
    }
    auto *job = new TRestoreJob(source, owner);
    auto *progress = new QProgressDialog(QStringLiteral("正在还原数据，请稍候…"), QString(), 0, 0, owner);
    progress->setObjectName(QStringLiteral("restoreProgress"));
    progress->setWindowTitle(QStringLiteral("还原数据"));
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setMinimumDuration(0);
    // Work under way cannot be called off; closing this window must not end the program.
    progress->setWindowFlag(Qt::WindowCloseButtonHint, false);
    progress->setAttribute(Qt::WA_QuitOnClose, false);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->show();
    QObject::connect(job, &TBackgroundJob::finished, owner, [job, progress, done = std::move(done)] {
        progress->hide();
        progress->deleteLater();
        QString why;
        const bool ok = FinishRestore(job->plan(), &why);
        job->deleteLater();
        done(ok, why);
    });
    job->start();
}
