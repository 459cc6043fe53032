#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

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

    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *m_action = nullptr;
};

// The question asked before anything is overwritten by a restore.
QString RestoreQuestion();

// Restores the file in place of the database: the file is checked and copied
// in a thread of its own while a modal progress window shows that the program
// works, then the database is replaced. done() tells the outcome (the reason
// when it failed); on success the database is closed.
void StartRestore(QWidget *owner, const QString &source,
                  std::function<void(bool ok, const QString &why)> done);
