#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

// The full-screen login window shown before the main window.
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);

    // Whether the user ended the program here (Escape or the close picture).
    bool exitRequested() const { return m_exitRequested; }

public Q_SLOTS:
    void actLoginExecute();
    void imgExitClick();
    void lblSqlServerClick();
    // The way out of a database that cannot be opened: a restore from a backup.
    void btnRestoreBackupClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void centrePanel();
    void placeLinks();
    bool handleKey(int key);
    void BindUserNameCombo(QComboBox *box);
    // Says on the panel why the database cannot be used, and offers the restore;
    // else shows the note, if any.
    void showDatabaseState(const QString &note = QString());
    void restoredFromBackup();

    QLabel *imgBackground = nullptr;
    QFrame *spnlLoginUI = nullptr;
    QLabel *imgLoginUI = nullptr;
    QComboBox *cbUserName = nullptr;
    QLineEdit *edtPWD = nullptr;
    QToolButton *imgLogin = nullptr;
    QToolButton *imgExit = nullptr;
    QToolButton *lblSqlServer = nullptr; // a link: the way to the server settings
    QLabel *lblDbState = nullptr;
    QToolButton *btnRestoreBackup = nullptr;
    bool m_exitRequested = false;
    bool m_namesListed = false; // the user names were read from the database
};

// Shows the login window modally; true when a user logged in.
bool ShowLogin();
