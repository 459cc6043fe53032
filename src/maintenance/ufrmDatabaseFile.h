#pragma once

#include <QDialog>
#include <QTableWidget>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TBackgroundJob;
struct TBackupSummary;

// The backup files of a folder, newest first, each with its kind, how many
// notes it holds and its newest note. What the files hold is read in a thread
// of its own, file by file, so a long list never holds up the window; a file
// that cannot be read says so and cannot be chosen, as a restore would refuse
// it. The newest backup that is not the data kept before a restore is chosen
// at first.
class TBackupList : public QTableWidget
{
    Q_OBJECT
public:
    explicit TBackupList(QWidget *parent = nullptr);
    ~TBackupList() override; // stops reading and waits for the reader

    // Lists the folder's files. The file `keep`, when listed, stays chosen;
    // without one the preferred backup is chosen.
    void listFolder(const QString &folder, const QString &keep = QString());
    // A file chosen elsewhere: put at the top (unless listed) and chosen.
    void addFile(const QString &path);
    // Chooses the row of the file, or none; fileChosen() is not sent.
    void selectFile(const QString &path);

    // The chosen row's file; empty when none is chosen.
    QString chosenFile() const;
    bool isReading() const { return m_unread > 0; }

    // As a list of files reads: how many, and the file's cell of a row.
    int count() const { return rowCount(); }
    using QTableWidget::item;
    QTableWidgetItem *item(int row) const { return QTableWidget::item(row, 0); }

Q_SIGNALS:
    // The chosen file changed, by the user or by the first choice; empty: none.
    void fileChosen(const QString &path);
    // Every listed file has been read.
    void summariesRead();

private:
    void addRow(int row, const QString &path);
    void read(const QStringList &paths);
    void showSummary(int generation, const QString &path, const TBackupSummary &summary);
    void stopReading();
    int rowOf(const QString &path) const;
    int preferredRow() const;
    void choose(int row, bool automatic);
    void fitColumns();

    QList<TBackgroundJob *> m_jobs;
    std::shared_ptr<std::atomic_bool> m_stop;
    int m_generation = 0;
    int m_unread = 0;
    bool m_quiet = false;      // choosing in code: no fileChosen()
    bool m_autoChosen = false; // the chosen row is the first choice, not the user's
};

// What the backup and restore windows share: an explanation, a path with a
// chooser, a status line, "打开备份目录", the window's own action and "退出".
class TfrmDatabaseFile : public QDialog
{
    Q_OBJECT
public:
    QLabel *lbl1 = nullptr;
    QLabel *lbl2 = nullptr;
    QLineEdit *edtPath = nullptr;
    QToolButton *imgSelect = nullptr;
    QLabel *lblMsg = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnClose = nullptr;

public Q_SLOTS:
    virtual void imgSelectClick() = 0;
    virtual void btnOpenClick() = 0;
    void btnCloseClick();

protected:
    struct TTexts
    {
        QString objectName, caption, intro, pathLabel, actionName, actionText;
        QSize size;
    };
    TfrmDatabaseFile(const TTexts &texts, QWidget *parent);

    // The window's own button ("备份" or "还原"), already in its place.
    QPushButton *actionButton() const { return m_action; }

    // The current time of day, as status messages end with it.
    static QString timeOfDay();
    // Opens the backup folder, or shows the hint through the given message box.
    static void openBackupFolder(void (*hint)(const QString &));

    // Puts a list with its caption between the explanation and the path, and
    // lets it take the room the window has.
    void addList(QLabel *caption, QWidget *list);

    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *m_action = nullptr;
    QVBoxLayout *m_root = nullptr;
};

// The question asked before anything is overwritten by a restore.
QString RestoreQuestion();

// Restores the file in place of the database: the file is checked and copied
// in a thread of its own while a modal progress window shows that the program
// works, then the database is replaced. done() tells the outcome (the reason
// when it failed); on success the database is closed.
void StartRestore(QWidget *owner, const QString &source,
                  std::function<void(bool ok, const QString &why)> done);
