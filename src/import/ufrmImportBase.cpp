/*
 * A window that imports one customer or product workbook. The user picks a file, and
 * btnImportClick opens it with Workbook::Open and wraps it in a TImportJob. A zero-interval timer
 * then calls step, which runs one batch per event-loop turn and updates the counters and progress
 * dialog until the job ends or is cancelled. finish then reports the outcome and re-enables the
 * inputs. g_running marks the window whose import is in progress, which keeps every window of this
 * class to a single import at a time, and runningImport exposes it. Closing the window is refused
 * while an import runs.
 */
#include "import/ufrmImportBase.h"

#include "common/PlatformShell.h"
#include "config/AppPaths.h"
#include "import/ImportTemplates.h"
#include "store/Messages.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A QPointer, so it reads as null once the window holding the running import is destroyed.
QPointer<TfrmImportBase> g_running;

QLabel *namedLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// A counter: bold, and named for screen readers by the label before it.
QLabel *counterLabel(QWidget *parent, const QString &name, const QString &caption)
{
    // Counters start at "0" and are reset to "0" before each import.
    QLabel *label = namedLabel(parent, name, QStringLiteral("0"));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setMinimumWidth(60);
    label->setAccessibleName(caption);
    label->setProperty("noTranslate", true);
    return label;
}

QPushButton *namedButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumWidth(110);
    return button;
}

} // namespace

TfrmImportBase::TfrmImportBase(const TImportWindowSettings &settings, QWidget *parent)
    : QWidget(parent, Qt::Window), m_settings(settings)
{
    setObjectName(settings.objectName);
    setWindowTitle(settings.caption);

    lbl1 = namedLabel(this, QStringLiteral("lbl1"), settings.usage);
    lbl1->setWordWrap(true);
    lbl1->setTextInteractionFlags(Qt::TextSelectableByMouse);

    lbl2 = namedLabel(this, QStringLiteral("lbl2"), QStringLiteral("保存成功"));
    lblSuccessCount = counterLabel(this, QStringLiteral("lblSuccessCount"), QStringLiteral("保存成功"));
    lbl4 = namedLabel(this, QStringLiteral("lbl4"), QStringLiteral("保存失败"));
    lblFailCount = counterLabel(this, QStringLiteral("lblFailCount"), QStringLiteral("保存失败"));
    lbl3 = namedLabel(this, QStringLiteral("lbl3"), QStringLiteral("重复数据"));
    lblRepeatCount = counterLabel(this, QStringLiteral("lblRepeatCount"), QStringLiteral("重复数据"));

    m_edtExcel = new QLineEdit(this);
    m_edtExcel->setObjectName(settings.editName);
    m_edtExcel->setMinimumWidth(360);
    lbl8 = namedLabel(this, QStringLiteral("lbl8"), QStringLiteral("Excel"));
    // Empty until an import says how it reads the sheet's columns.
    lblColumns = namedLabel(this, QStringLiteral("lblColumns"), QString());
    lblColumns->setWordWrap(true);
    lbl8->setBuddy(m_edtExcel);

    // The clickable picture: reachable with Tab too, Enter or Space presses it.
    m_imgSelectExcel = new QToolButton(this);
    m_imgSelectExcel->setObjectName(settings.pictureName);
    m_imgSelectExcel->setIcon(QIcon(QStringLiteral(":/icons/folder.svg")));
    m_imgSelectExcel->setIconSize(QSize(20, 20));
    m_imgSelectExcel->setAutoRaise(true);
    m_imgSelectExcel->setToolTip(settings.pictureHint);
    m_imgSelectExcel->setAccessibleName(settings.pictureHint);
    m_imgSelectExcel->setFocusPolicy(Qt::StrongFocus);
    m_imgSelectExcel->setProperty("noTranslate", true);

    btnImport = namedButton(this, QStringLiteral("btnImport"), QStringLiteral("开始导入"));
    btnOpenFolder = namedButton(this, QStringLiteral("btnOpenFolder"), QStringLiteral("打开模板目录"));
    // Enter in the path starts the import.
    SetEnterButton(this, btnImport);

    // Each caption is followed by its counter, and the groups are separated by 12 pixels.
    auto *counters = new QHBoxLayout;
    for (const auto &[caption, counter] :
         {std::pair{lbl2, lblSuccessCount}, std::pair{lbl4, lblFailCount}, std::pair{lbl3, lblRepeatCount}}) {
        counters->addWidget(caption);
        counters->addWidget(counter);
        counters->addSpacing(12);
    }
    counters->addStretch(1);
    auto *path = new QHBoxLayout;
    path->addWidget(lbl8);
    path->addWidget(m_edtExcel, 1);
    path->addWidget(m_imgSelectExcel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnImport);
    buttons->addWidget(btnOpenFolder);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl1);
    layout->addSpacing(6);
    layout->addLayout(counters);
    layout->addSpacing(6);
    layout->addLayout(path);
    layout->addWidget(lblColumns);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // Sets Tab order along the window: path, picture button, import button, then folder button.
    setTabOrder(m_edtExcel, m_imgSelectExcel);
    setTabOrder(m_imgSelectExcel, btnImport);
    setTabOrder(btnImport, btnOpenFolder);
    resize(560, 340);

    m_stepTimer = new QTimer(this);
    // A zero-interval QTimer fires once pending events are processed, so the window stays
    // responsive between batches.
    m_stepTimer->setInterval(0);
    connect(m_stepTimer, &QTimer::timeout, this, &TfrmImportBase::step);
    connect(btnImport, &QPushButton::clicked, this, &TfrmImportBase::btnImportClick);
    connect(btnOpenFolder, &QPushButton::clicked, this, &TfrmImportBase::btnOpenFolderClick);
    connect(m_imgSelectExcel, &QToolButton::clicked, this, &TfrmImportBase::selectExcelClick);

    // Called last, once every widget it touches exists.
    FormCreate();
}

TfrmImportBase::~TfrmImportBase()
{
    // Rows stored so far stay; the rest of the sheet is not read.
    m_stepTimer->stop();
}

TfrmImportBase *TfrmImportBase::runningImport()
{
    return g_running.data();
}

// Makes sure the template for this kind exists and puts its path in the edit box, so importing the
// template is the default.
void TfrmImportBase::FormCreate()
{
    ImportTemplates::Ensure(m_settings.kind);
    FDir = ImportTemplates::Path(m_settings.kind);
    m_edtExcel->setText(FDir);
    m_edtExcel->setFocus();
    ApplyLanguage(this);
}

void TfrmImportBase::selectExcelClick()
{
    // The file chooser starts in the folder of the current path.
    const QString chosen = Prompts().openFileName(
        m_settings.pictureHint, QFileInfo(FDir).absolutePath(),
        QStringLiteral("Excel 工作簿 (*.xlsx *.xls);;Excel 2007-2010 (*.xlsx);;Excel 2003 (*.xls)"));
    if (chosen.isEmpty())
        return;
    // Unlike a typed path, a chosen path is trimmed before use.
    FDir = chosen.trimmed();
    if (!FDir.isEmpty())
        m_edtExcel->setText(FDir);
}

void TfrmImportBase::btnOpenFolderClick()
{
    ImportTemplates::Ensure(TImportKind::Customers);
    ImportTemplates::Ensure(TImportKind::Products);
    // FDir now points at the data folder, so the next file chooser starts from there.
    FDir = AppPaths::dataDir();
    if (QDir(FDir).exists())
        PlatformShell::OpenFolder(FDir);
}

void TfrmImportBase::btnImportClick()
{
    if (isImporting())
        return;
    // g_running is set by whichever window started the current import, so a second window's click
    // is refused while it runs.
    if (g_running) {
        MsgHint(QStringLiteral("正在导入另一个表格，请等它完成后再导入。"));
        return;
    }
    // The previous job and counters are cleared before the path is checked, so a rejected attempt
    // shows zeros rather than old results.
    m_job.reset();
    lblSuccessCount->setText(QStringLiteral("0"));
    lblFailCount->setText(QStringLiteral("0"));
    lblRepeatCount->setText(QStringLiteral("0"));
    lblColumns->clear();

    // The path exactly as typed: blanks around it are part of the name.
    const QString path = m_edtExcel->text();
    // A directory or a missing path both fail this check.
    if (!QFileInfo(path).isFile()) {
        MsgError(QStringLiteral("文件不存在：") + path);
        return;
    }
    QString error;
    // Opening the workbook runs synchronously in this call, so the wait cursor covers it. It is
    // restored before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<TWorkbook> book = Workbook::Open(path, ImportColumns::SheetColumns, &error);
    QApplication::restoreOverrideCursor();
    if (!book) {
        MsgError(error);
        return;
    }
    auto job = std::make_unique<TImportJob>(m_settings.kind, std::move(book));
    if (!job->refusal().isEmpty()) {
        MsgError(job->refusal());
        return;
    }
    lblColumns->setText(job->columnsText());
    // The window is not marked as running, and no timer or dialog is created.
    if (job->rowCount() == 0)
        return; // only the title row: nothing to store

    m_job = std::move(job);
    g_running = this;
    m_cancelled = false;
    setInputEnabled(false);
    m_progress =
        new QProgressDialog(QStringLiteral("正在导入……"), QStringLiteral("取消"), 0, m_job->rowCount(), this);
    m_progress->setObjectName(QStringLiteral("dlgImportProgress"));
    m_progress->setWindowTitle(windowTitle());
    // Not modal: a modal progress dialog handles events inside every update.
    // The window's own inputs are disabled instead.
    m_progress->setWindowModality(Qt::NonModal);
    // The dialog appears only if the import lasts longer than about half a second.
    m_progress->setMinimumDuration(500);
    // Reaching the maximum neither hides nor resets the dialog. finish deletes it instead.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setValue(0);
    // Over the window, not where the window system would put a new dialog.
    m_progress->resize(m_progress->sizeHint().expandedTo(QSize(360, 0)));
    PlaceWindow(m_progress, this);
    // The cancel button, closing the dialog and Escape in it all stop the import.
    connect(m_progress, &QProgressDialog::canceled, this, [this] { m_cancelled = true; });
    connect(m_progress, &QProgressDialog::rejected, this, [this] { m_cancelled = true; });
    m_stepTimer->start();
}

// Cancellation is checked before the batch, so no batch runs once cancelled. The counters and
// batchDone are still updated on the last step.
void TfrmImportBase::step()
{
    if (!m_job)
        return;
    if (m_progress && m_progress->wasCanceled())
        m_cancelled = true;
    if (!m_cancelled)
        m_job->runBatch();
    showCounters();
    Q_EMIT batchDone(m_job->rowsDone());
    if (m_cancelled || m_job->atEnd()) {
        finish();
        return;
    }
    if (m_progress) {
        // The numbers shown are sheet rows. For example, with firstRow 2 and a rowCount of 100,
        // after 10 rows done the label reads row 12 of 101.
        m_progress->setLabelText(QStringLiteral("正在导入第 %1 行，共 %2 行……")
                                     .arg(m_job->rowsDone() + m_job->firstRow())
                                     .arg(m_job->rowCount() + m_job->firstRow() - 1) +
                                 '\n' + m_job->columnsText());
        m_progress->setValue(m_job->rowsDone());
    }
}

// The reports and the success flag are read before the job is released. Inputs are re-enabled and
// importFinished is emitted before any message box opens.
void TfrmImportBase::finish()
{
    m_stepTimer->stop();
    // The dialog is deleted through a QPointer, so this is harmless if the dialog is already gone.
    delete m_progress.data();
    showCounters();
    const QString report = m_job->failureReport();
    const QString warnings = m_job->warningReport();
    const bool stored = m_job->successCount() > 0;
    m_job.reset();
    g_running = nullptr;
    setInputEnabled(true);
    if (isActiveWindow())
        btnImport->setFocus();
    // The list window is refreshed only when at least one row was stored.
    if (stored)
        refreshListWindow();
    Q_EMIT importFinished();
    if (!report.isEmpty())
        MsgError(warnings.isEmpty() ? report : report + QStringLiteral("\n\n") + warnings);
    else if (!warnings.isEmpty())
        MsgHint(warnings);
}

void TfrmImportBase::showCounters()
{
    if (!m_job)
        return;
    lblSuccessCount->setText(QString::number(m_job->successCount()));
    lblFailCount->setText(QString::number(m_job->failCount()));
    lblRepeatCount->setText(QString::number(m_job->repeatCount()));
}

void TfrmImportBase::setInputEnabled(bool enabled)
{
    m_edtExcel->setEnabled(enabled);
    m_imgSelectExcel->setEnabled(enabled);
    btnImport->setEnabled(enabled);
}

// Escape goes through close, so closeEvent can still keep the window open during an import.
void TfrmImportBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmImportBase::closeEvent(QCloseEvent *event)
{
    // The window stays while its import runs: its progress has the cancel button.
    if (isImporting()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
