#pragma once

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTabWidget;
class TDeliveryEditorTab;
class TDeliveryListTab;
struct TBackupResult;

// The main window: the menus that open every other window, the editor and
// list tabs, the status bar.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);

    QTabWidget *pgc1 = nullptr;
    QWidget *tsEdit = nullptr;
    QWidget *tsHistory = nullptr;
    TDeliveryEditorTab *editor = nullptr;
    TDeliveryListTab *list = nullptr;

public Q_SLOTS:
    void mniSystemClick();
    void mniBaseDataClick();
    void mniStatClick();
    void mniHelperClick();
    void mniPrintSettingClick();
    void mniTemplateClick();
    void mniSqlServerClick();
    void mniSkinClick();
    void mniComputeClick();
    void LanguageItemClick();
    void stat1DblClick();
    // Ends the program without the closing backup (after a restore).
    void quitWithoutBackup();

Q_SIGNALS:
    // The backup on closing has ended, either way; the window closes next.
    void closingBackupFinished(bool ok);

public Q_SLOTS:
    void openNoteForChange(const QString &deliveryNO);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void buildTabs();
    void buildStatusBar();
    void BuildLanguageMenu();
    void FormShow();
    void FormResize();
    void showWindow(const QString &className);
    void openBackupFolder();
    void createDesktopShortcut();
    void openConfiguredPage(const QString &key);
    void closeOtherWindows();
    void startClosingBackup();
    void closingBackupDone(const TBackupResult &result);

    QMenu *mniLanguage = nullptr;
    QAction *mniSkin = nullptr;
    QStatusBar *stat1 = nullptr;
    QLabel *statPanel0 = nullptr;
    QLabel *statPanel1 = nullptr;
    QLabel *statPanel2 = nullptr; // the database in use
    bool m_shown = false;
    bool m_skipClosingBackup = false;
    enum class TClosing { No, BackingUp, Done } m_closing = TClosing::No;
};
