/*
 * Holds the shared parts of the backup and restore windows. TBackupList lists a folder's backup
 * files and fills in each file's summary from a background reader. Each reader job holds the
 * shared stop flag and generation number current when it started; stopReading raises that flag and
 * bumps the generation, so summaries already queued are dropped. m_unread counts the summaries
 * still owed, and summariesRead fires when it reaches zero. m_quiet hides selection changes made
 * by the code, and m_autoChosen says whether the current choice was automatic, so an unreadable
 * choice can be replaced. TfrmDatabaseFile lays out the dialog, and StartRestore runs a restore
 * behind a progress window.
 */
#include "maintenance/ufrmDatabaseFile.h"

#include "config/AppPaths.h"
#include "config/Clock.h"
#include "config/InstanceLock.h"
#include "config/LanguageHelper.h"
#include "maintenance/DatabaseBackup.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// ColumnCount comes last, so it equals the number of columns.
enum TColumn { ColFile, ColKind, ColNotes, ColNewestNO, ColNewestDate, ColumnCount };

// Kept on each row's file cell.
constexpr int PathRole = Qt::UserRole;
// All three roles are stored on the file cell, so rowOf, preferredRow and chosenFile read them
// without parsing the name.
constexpr int KindRole = Qt::UserRole + 1;
constexpr int StateRole = Qt::UserRole + 2;
// preferredRow skips only Unreadable rows, so rows still being read can be offered.
enum TReadState { Unread, Readable, Unreadable };

} // namespace

TBackupList::TBackupList(QWidget *parent)
    : QTableWidget(0, ColumnCount, parent), m_stop(std::make_shared<std::atomic_bool>(false))
{
    setObjectName(QStringLiteral("lstBackups"));
    setHorizontalHeaderLabels({QStringLiteral("备份文件"), QStringLiteral("类型"), QStringLiteral("送货单数"),
                               QStringLiteral("最新单号"), QStringLiteral("最新单据日期")});
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false); // Tab leaves the list, as in every other window
    setWordWrap(false);
    // Eliding in the middle keeps both the start and the kind mark of a long file name visible.
    setTextElideMode(Qt::ElideMiddle);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    // The vertical bar is always shown because fitColumns reserves its width in the minimum width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fitColumns();
    // A selection made by the user counts as not automatic, so it is never replaced by
    // preferredRow.
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
        if (m_quiet)
            return;
        m_autoChosen = false;
        emit fileChosen(chosenFile());
    });
}

TBackupList::~TBackupList()
{
    // Waiting on each reader ensures no reader thread is still running once the list is gone.
    stopReading();
    for (TBackgroundJob *job : std::as_const(m_jobs))
        job->wait();
}

void TBackupList::stopReading()
{
    // Readers already started see their own flag and stop after the file at hand.
    m_stop->store(true);
    // Old readers keep their raised flag and the new reads get a fresh one. The generation bump
    // discards summaries already queued, which is why the count of pending summaries restarts at
    // zero.
    m_stop = std::make_shared<std::atomic_bool>(false);
    ++m_generation;
    m_unread = 0;
}

void TBackupList::listFolder(const QString &folder, const QString &keep)
{
    stopReading();
    // Quiet while rebuilding, so clearing and adding rows sends no fileChosen for each change.
    m_quiet = true;
    setRowCount(0);
    const QList<TBackupFile> files = ListBackupFiles(folder);
    QStringList paths;
    for (const TBackupFile &file : files) {
        addRow(rowCount(), file.path);
        paths << file.path;
    }
    m_quiet = false;
    fitColumns();
    // selectFile emits nothing, unlike choose. Keeping a file therefore leaves fileChosen unsent,
    // while the automatic pick announces itself.
    if (!keep.isEmpty())
        selectFile(keep);
    else
        choose(preferredRow(), true);
    // With no files, read emits summariesRead at once when nothing else is pending.
    read(paths);
}

void TBackupList::addFile(const QString &path)
{
    // The absolute path is the row's key, so the same file given by another path form is not added
    // twice.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (rowOf(absolute) < 0) {
        m_quiet = true;
        // A new file goes to the top and is read on its own; an already listed one is only chosen.
        addRow(0, absolute);
        m_quiet = false;
        read({absolute});
    }
    choose(rowOf(absolute), false);
}

void TBackupList::addRow(int row, const QString &path)
{
    const QFileInfo info(path);
    // The kind comes from the file name and its text is passed through CustomText, the same texts
    // fitColumns measures.
    const TBackupKind kind = BackupKindOfName(info.fileName());
    insertRow(row);
    auto *file = new QTableWidgetItem(info.fileName());
    file->setData(PathRole, path);
    file->setData(KindRole, int(kind));
    file->setData(StateRole, Unread);
    file->setToolTip(QDir::toNativeSeparators(path));
    setItem(row, ColFile, file);
    setItem(row, ColKind, new QTableWidgetItem(CustomText(BackupKindText(kind))));
    // Placeholders stay until the file's summary arrives.
    for (int column : {ColNotes, ColNewestNO, ColNewestDate})
        setItem(row, column, new QTableWidgetItem(QStringLiteral("…")));
    item(row, ColNotes)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TBackupList::read(const QStringList &paths)
{
    if (paths.isEmpty()) {
        if (m_unread == 0)
            emit summariesRead();
        return;
    }
    // Counted before the job starts, so summaries arriving early cannot drive the count below the
    // real number.
    m_unread += paths.size();
    auto *job = new TBackgroundJob(
        [this, paths, stop = m_stop, generation = m_generation] {
            for (const QString &path : paths) {
                // Checked before each file, so a stopped reader finishes at most the file at hand.
                if (stop->load())
                    return;
                const TBackupSummary summary = ReadBackupSummary(path);
                // Delivered in the list's thread; dropped with the list.
                QMetaObject::invokeMethod(
                    this, [this, generation, path, summary] { showSummary(generation, path, summary); },
                    Qt::QueuedConnection);
            }
        },
        this);
    m_jobs.append(job);
    // The job leaves m_jobs when it ends, so the destructor waits only on jobs still alive.
    connect(job, &TBackgroundJob::finished, this, [this, job] {
        m_jobs.removeOne(job);
        job->deleteLater();
    });
    job->start();
}

void TBackupList::showSummary(int generation, const QString &path, const TBackupSummary &summary)
{
    // If listFolder ran again after this reader started, the generation differs (for example 3
    // against 4) and the summary is dropped.
    if (generation != m_generation)
        return;
    // The row is looked up by path because rows move when addFile inserts at the top.
    const int row = rowOf(path);
    if (row >= 0) {
        QTableWidgetItem *file = item(row, ColFile);
        file->setData(StateRole, summary.readable ? Readable : Unreadable);
        if (summary.readable) {
            item(row, ColNotes)->setText(QString::number(summary.notes));
            const bool none = summary.newestNO.isEmpty();
            item(row, ColNewestNO)->setText(none ? QStringLiteral("—") : summary.newestNO);
            item(row, ColNewestDate)
                ->setText(summary.newestDate.isValid()
                              ? summary.newestDate.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                              : QStringLiteral("—"));
        } else {
            const QString unreadable = CustomText(QStringLiteral("无法读取"));
            for (int column : {ColNotes, ColNewestNO, ColNewestDate})
                item(row, column)->setText(unreadable);
            file->setToolTip(QDir::toNativeSeparators(path) + QStringLiteral("\n") + unreadable +
                             QStringLiteral("：") + summary.why);
            // Checked before the flags are cleared, since after that the row can no longer count
            // as selected.
            const bool wasChosen = chosenFile() == path;
            // A restore would refuse it: it cannot be chosen.
            for (int column = 0; column < ColumnCount; ++column)
                item(row, column)->setFlags(Qt::NoItemFlags);
            if (wasChosen) {
                m_quiet = true;
                clearSelection();
                m_quiet = false;
                // An automatic choice moves to the next preferred row; a choice the user made is
                // only cleared, with an empty path.
                if (m_autoChosen)
                    choose(preferredRow(), true);
                else
                    emit fileChosen(QString());
            }
        }
    }
    // The guard stops the count from going below zero. When the last summary arrives, the columns
    // are refitted to the new texts.
    if (m_unread > 0 && --m_unread == 0) {
        fitColumns();
        emit summariesRead();
    }
}

int TBackupList::rowOf(const QString &path) const
{
    // A linear scan over the stored paths; -1 when the path is not listed.
    for (int row = 0; row < rowCount(); ++row)
        if (item(row, ColFile)->data(PathRole).toString() == path)
            return row;
    return -1;
}

int TBackupList::preferredRow() const
{
    // The first row that is neither a pre-restore backup nor unreadable. For example, rows of
    // kinds BeforeRestore then OnExit give 1.
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem *file = item(row, ColFile);
        if (TBackupKind(file->data(KindRole).toInt()) != TBackupKind::BeforeRestore &&
            file->data(StateRole).toInt() != Unreadable)
            return row;
    }
    return -1;
}

void TBackupList::choose(int row, bool automatic)
{
    // Quiet so the selection handler does not clear m_autoChosen; one fileChosen is sent at the
    // end instead, with an empty path when row is -1.
    m_quiet = true;
    clearSelection();
    if (row >= 0) {
        setCurrentCell(row, ColFile, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollToItem(item(row, ColFile));
    }
    m_quiet = false;
    // The choice is automatic only when it was asked to be and a row was found.
    m_autoChosen = automatic && row >= 0;
    emit fileChosen(chosenFile());
}

void TBackupList::selectFile(const QString &path)
{
    const int row = path.isEmpty() ? -1 : rowOf(QFileInfo(path).absoluteFilePath());
    m_quiet = true;
    clearSelection();
    if (row >= 0 && (item(row, ColFile)->flags() & Qt::ItemIsSelectable))
        setCurrentCell(row, ColFile, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_quiet = false;
    m_autoChosen = false;
}

QString TBackupList::chosenFile() const
{
    // With whole-row selection, a selected row shows up here through its file cell.
    const QModelIndexList rows = selectionModel()->selectedRows(ColFile);
    return rows.isEmpty() ? QString() : rows.first().data(PathRole).toString();
}

// Each column as wide as the longest text it may show (the file names of the
// program's own backups, every kind, "无法读取"), or as its contents when wider;
// the list is never narrower than its columns, so nothing is cut.
void TBackupList::fitColumns()
{
    const QFontMetrics metrics = fontMetrics();
    // The same padding is added to every measured width, headers included.
    const int padding = 2 * metrics.averageCharWidth() + 12;
    auto widest = [&](const QStringList &texts) {
        int width = 0;
        for (const QString &text : texts)
            width = std::max(width, metrics.horizontalAdvance(text));
        return width + padding;
    };
    const QString unreadable = CustomText(QStringLiteral("无法读取"));
    QStringList kinds;
    for (TBackupKind kind :
         {TBackupKind::Plain, TBackupKind::OnExit, TBackupKind::ByHand, TBackupKind::BeforeRestore})
        kinds << CustomText(BackupKindText(kind));
    // The sample name carries both a kind mark and a copy number, so it is the widest shape the
    // program's own backup names take.
    const QDateTime sample(QDate(2000, 12, 28), QTime(20, 28));
    const QList<int> least = {
        widest({BackupFileName(sample, TBackupKind::BeforeRestore, 2)}),
        widest(kinds),
        widest({QStringLiteral("0000000"), unreadable}),
        widest({QStringLiteral("XS20001228-0001"), unreadable}),
        widest({sample.toString(QStringLiteral("yyyy-MM-dd HH:mm")), unreadable}),
    };
    int total = 0;
    for (int column = 0; column < ColumnCount; ++column) {
        const int header = horizontalHeader()->fontMetrics().horizontalAdvance(
                               model()->headerData(column, Qt::Horizontal).toString()) +
                           padding;
        // A very long note number is elided rather than widen the window off the screen.
        const int contents = std::min(sizeHintForColumn(column), std::max(least[column], 320));
        // The widest of the fixed texts, the header and the capped contents.
        const int width = std::max({least[column], header, contents});
        setColumnWidth(column, width);
        total += width;
    }
    // Columns, the always-shown scroll bar and the frame on both sides make the minimum width.
    setMinimumWidth(total + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
}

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
    // With auto-default off, Enter does not press the button that has focus.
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
    m_root = new QVBoxLayout(this);
    m_root->addWidget(lbl1);
    m_root->addSpacing(12);
    m_root->addLayout(pathRow);
    m_root->addWidget(lblMsg);
    // addList removes this stretch and expects it to be second to last, as this layout leaves it.
    m_root->addStretch(1);
    m_root->addLayout(buttonRow);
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
    // The time of day on the program's clock, as shown after each outcome.
    return Clock::now().toString(QStringLiteral("HH:mm:ss"));
}

void TfrmDatabaseFile::openBackupFolder(void (*hint)(const QString &))
{
    const QString folder = BackupFolder();
    // The folder is opened only if it exists; otherwise the given hint function reports that no
    // backup exists yet.
    if (QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    else
        hint(QStringLiteral("尚未备份，目录不存在！"));
}

void TfrmDatabaseFile::addList(QLabel *caption, QWidget *list)
{
    caption->setBuddy(list);
    m_root->insertWidget(2, caption);
    m_root->insertWidget(3, list, 1);
    m_root->insertSpacing(4, 8);
    // After the three inserts the layout holds lbl1, spacing, caption, list, spacing, path row,
    // lblMsg, stretch and button row, nine items in all; count()-2 is 7, the stretch.
    delete m_root->takeAt(m_root->count() - 2); // the stretch: the list takes the room now
}

void TfrmDatabaseFile::keyPressEvent(QKeyEvent *event)
{
    // close() rather than the dialog's own Escape handling, so closing goes through close events
    // the same way as the Close button.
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
    // Refused before any job or progress window exists; the message names the data folder.
    if (AnotherCopyHoldsDataFolder()) {
        done(false, QStringLiteral("本程序的另一个副本正在使用这些数据，请先关闭它：") +
                        QDir::toNativeSeparators(AppPaths::dataDir()));
        return;
    }
    auto *job = new TRestoreJob(source, owner);
    // A range of 0 to 0 shows a busy indicator, and the empty cancel text leaves no cancel button.
    auto *progress = new QProgressDialog(QStringLiteral("正在还原数据，请稍候…"), QString(), 0, 0, owner);
    progress->setObjectName(QStringLiteral("restoreProgress"));
    progress->setWindowTitle(QStringLiteral("还原数据"));
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setMinimumDuration(0);
    // Work under way cannot be called off; closing this window must not end the program.
    progress->setWindowFlag(Qt::WindowCloseButtonHint, false);
    progress->setAttribute(Qt::WA_QuitOnClose, false);
    // Neither auto-close nor auto-reset, so the window stays until the finished handler hides it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->show();
    // Connected with owner as the context, so the handler runs in owner's thread and is dropped if
    // owner goes first.
    QObject::connect(job, &TBackgroundJob::finished, owner, [job, progress, done = std::move(done)] {
        // The progress window is gone before the restore is finished and reported.
        progress->hide();
        progress->deleteLater();
        QString why;
        const bool ok = FinishRestore(job->plan(), &why);
        // Deleted only after FinishRestore has used the plan, which lives in the job.
        job->deleteLater();
        done(ok, why);
    });
    job->start();
}
