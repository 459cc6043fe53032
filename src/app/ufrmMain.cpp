/*
 * Builds the main window: a menu bar whose items carry numeric tags, two tabs holding the delivery
 * editor and the delivery list, and a three-panel status bar. Click handlers turn a tag into a
 * class name for showWindow, which opens kept windows through the window registry and wires the
 * restore and number windows back to this one. The editor and list tabs never call each other;
 * buildTabs connects their signals. Closing goes through m_closing: the first close hides
 * everything and runs a backup job, and only the job's end closes the window and quits.
 */
#include "app/ufrmMain.h"

#include "app/Skin.h"
#include "common/PlatformShell.h"
#include "config/AppPaths.h"
#include "config/IniHelper.h"
#include "config/LanguageHelper.h"
#include "delivery/DeliveryEditorTab.h"
#include "delivery/DeliveryListTab.h"
#include "delivery/ufrmDeliveryNO.h"
#include "maintenance/DatabaseBackup.h"
#include "maintenance/ufrmDatabaseBackup.h"
#include "maintenance/ufrmDatabaseRestore.h"
#include "store/ADOHelper.h"
#include "store/Messages.h"
#include "users/CurrentUser.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The Config.ini section for this window's settings: ActiveSkin, WindowState, CurrentLanguage and
// the page addresses.
const QString kMain = QStringLiteral("Main");

// The tag property is what tagOf reads in the click handlers, so a tag here must match a case in
// that menu's handler.
QAction *menuItem(QWidget *owner, const QString &name, const QString &caption, int tag)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(name);
    action->setProperty("tag", tag);
    return action;
}

// The menu gets the name plus "Menu" while its action keeps the plain name; for example,
// "mniSystem" names the action and "mniSystemMenu" the menu. Both can then be found by name
// without clashing.
QMenu *subMenu(QMenuBar *bar, const QString &name, const QString &caption)
{
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(name + QStringLiteral("Menu"));
    menu->menuAction()->setObjectName(name);
    return menu;
}

// Without a sender, as in a direct call, the result is 0, which every handler ignores.
int tagOf(QObject *sender)
{
    return sender ? sender->property("tag").toInt() : 0;
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tavrin"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tavrin.svg")));
    resize(1042, 630);
    setFont(QFont(QStringLiteral("Tahoma")));

    // FormCreate
    ApplySkin(IniReadBool(kMain, QStringLiteral("ActiveSkin"), true));
    SetCurrentLanguageName(ReadCurrentLanguageSetting());
    buildMenu();
    // This must come after buildMenu, which creates mniSkin.
    mniSkin->setChecked(SkinActive());
    // The language name set just above is what the new items compare against to check the current
    // one.
    BuildLanguageMenu();
    buildTabs();
    buildStatusBar();
    // Runs last, once the menus, tabs and status bar all exist.
    ApplyLanguage(this);
    // The normal size and place, centred on the screen and no larger than it;
    // then the remembered state.
    PlaceWindow(this, nullptr);
    // FormResize stores 1 for a maximized window, so a nonzero value restores that state.
    if (IniReadInteger(kMain, QStringLiteral("WindowState"), 0) != 0)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Every tag given here is routed by one click handler per menu, so adding an item means adding its
// case there too.
void TfrmMain::buildMenu()
{
    QMenuBar *mm1 = menuBar();
    mm1->setObjectName(QStringLiteral("mm1"));

    QMenu *system = subMenu(mm1, QStringLiteral("mniSystem"), QStringLiteral("系统功能"));
    auto addSystem = [&](const QString &name, const QString &caption, int tag) {
        QAction *a = menuItem(this, name, caption, tag);
        connect(a, &QAction::triggered, this, &TfrmMain::mniSystemClick);
        system->addAction(a);
        return a;
    };
    addSystem(QStringLiteral("mniUserMgr"), QStringLiteral("用户管理"), 1);
    addSystem(QStringLiteral("mniBackupDatabase"), QStringLiteral("备份数据"), 2);
    addSystem(QStringLiteral("mniRestoreDatabase"), QStringLiteral("还原数据"), 3);
    // Left empty here and filled by BuildLanguageMenu.
    mniLanguage = system->addMenu(QStringLiteral("切换语言"));
    mniLanguage->setObjectName(QStringLiteral("mniLanguageMenu"));
    mniLanguage->menuAction()->setObjectName(QStringLiteral("mniLanguage"));
    addSystem(QStringLiteral("mniTranslate"), QStringLiteral("自定义文字"), 4);
    mniSkin = menuItem(this, QStringLiteral("mniSkin"), QStringLiteral("启用美化功能"), 0);
    mniSkin->setCheckable(true);
    connect(mniSkin, &QAction::triggered, this, &TfrmMain::mniSkinClick);
    system->addAction(mniSkin);
    addSystem(QStringLiteral("mniOpenBackupFolder"), QStringLiteral("打开备份目录"), 5);
    addSystem(QStringLiteral("mniCreateShortcut"), QStringLiteral("创建桌面快捷方式"), 6);
    // Hidden until FormShow makes it visible for an administrator. FormShow finds it by the object
    // name "mniSqlServer", so that name must stay.
    QAction *sqlServer = menuItem(this, QStringLiteral("mniSqlServer"), QStringLiteral("远程连接"), 0);
    sqlServer->setVisible(false);
    connect(sqlServer, &QAction::triggered, this, &TfrmMain::mniSqlServerClick);
    system->addAction(sqlServer);

    QMenu *baseData = subMenu(mm1, QStringLiteral("mniBaseData"), QStringLiteral("基础资料"));
    // A row's tag is its index into the windows list of mniBaseDataClick; for example, tag 9 opens
    // "TfrmImportCustomer". A row with an empty name becomes a separator.
    const QList<std::tuple<QString, QString, int>> baseItems = {
        {QStringLiteral("mniCustomer"), QStringLiteral("客户信息"), 1},
        {QStringLiteral("mniProduct"), QStringLiteral("产品信息"), 2},
        {QStringLiteral("mniProductUnit"), QStringLiteral("产品单位"), 3},
        {QStringLiteral("mniDeliveryNO"), QStringLiteral("送货单号"), 4},
        {QStringLiteral("mniRemark"), QStringLiteral("备注信息"), 5},
        {QStringLiteral("mniDirector"), QStringLiteral("主管"), 6},
        {QStringLiteral("mniStorage"), QStringLiteral("仓库"), 7},
        {QStringLiteral("mniAccounting"), QStringLiteral("记账"), 8},
        {QString(), QString(), 0},
        {QStringLiteral("mniImportCustomer"), QStringLiteral("批量导入客户信息"), 9},
        {QStringLiteral("mniImportProduct"), QStringLiteral("批量导入产品信息"), 10},
    };
    for (const auto &[name, caption, tag] : baseItems) {
        if (name.isEmpty()) {
            baseData->addSeparator();
            continue;
        }
        QAction *a = menuItem(this, name, caption, tag);
        connect(a, &QAction::triggered, this, &TfrmMain::mniBaseDataClick);
        baseData->addAction(a);
    }

    // These sit on the menu bar itself, not in a submenu.
    QAction *printSetting = menuItem(this, QStringLiteral("mniPrintSetting"), QStringLiteral("打印设置"), 0);
    connect(printSetting, &QAction::triggered, this, &TfrmMain::mniPrintSettingClick);
    mm1->addAction(printSetting);
    QAction *templ = menuItem(this, QStringLiteral("mniTemplate"), QStringLiteral("设计打印模板"), 0);
    connect(templ, &QAction::triggered, this, &TfrmMain::mniTemplateClick);
    mm1->addAction(templ);
    for (const auto &[name, caption, tag] : QList<std::tuple<QString, QString, int>>{
             {QStringLiteral("mniStatDelivery"), QStringLiteral("单据统计"), 1},
             {QStringLiteral("mniStatSale"), QStringLiteral("销量统计"), 2}}) {
        QAction *a = menuItem(this, name, caption, tag);
        connect(a, &QAction::triggered, this, &TfrmMain::mniStatClick);
        mm1->addAction(a);
    }

    QMenu *helper = subMenu(mm1, QStringLiteral("mniHelper"), QStringLiteral("帮助"));
    helper->menuAction()->setProperty("tag", 0);
    const QList<std::tuple<QString, QString, int>> helpItems = {
        {QStringLiteral("mniHelp"), QStringLiteral("使用说明"), 1},
        {QString(), QString(), 0},
        {QStringLiteral("mniHomePage"), QStringLiteral("访问 Tavrin 主页"), 2},
        {QStringLiteral("mniContactQQ"), QStringLiteral("联系 QQ客服"), 3},
        {QStringLiteral("mniContactWangWang"), QStringLiteral("联系 旺旺客服"), 4},
        {QString(), QString(), 0},
        {QStringLiteral("mniAbout"), QStringLiteral("关于"), 5},
    };
    for (const auto &[name, caption, tag] : helpItems) {
        if (name.isEmpty()) {
            helper->addSeparator();
            continue;
        }
        QAction *a = menuItem(this, name, caption, tag);
        connect(a, &QAction::triggered, this, &TfrmMain::mniHelperClick);
        helper->addAction(a);
    }

    QAction *compute = menuItem(this, QStringLiteral("mniCompute"), QStringLiteral("计算器"), 0);
    connect(compute, &QAction::triggered, this, &TfrmMain::mniComputeClick);
    mm1->addAction(compute);
}

// Appends one checkable item per language to mniLanguage. It therefore runs once, after buildMenu
// has made the submenu; a second call would add every item again.
void TfrmMain::BuildLanguageMenu()
{
    const QString current = CurrentLanguageName();
    for (const QString &name : GetLanguageList()) {
        QAction *item = mniLanguage->addAction(name);
        item->setObjectName(QStringLiteral("mniLanguage_") + name);
        // LanguageItemClick reads the name from data, not from the caption.
        item->setData(name);
        item->setCheckable(true);
        item->setChecked(name == current);
        // A language's own name is shown as it is, never replaced by a custom text.
        item->setProperty("noTranslate", true);
        connect(item, &QAction::triggered, this, &TfrmMain::LanguageItemClick);
    }
}

// The editor and the list are each laid out edge to edge inside their own tab page. All traffic
// between the two tabs goes through the connections made here.
void TfrmMain::buildTabs()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 6);
    pgc1 = new QTabWidget(central);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    pgc1->setIconSize(QSize(32, 32));
    tsEdit = new QWidget(pgc1);
    tsEdit->setObjectName(QStringLiteral("tsEdit"));
    editor = new TDeliveryEditorTab(tsEdit);
    auto *editLayout = new QVBoxLayout(tsEdit);
    editLayout->setContentsMargins(0, 0, 0, 0);
    editLayout->addWidget(editor);
    tsHistory = new QWidget(pgc1);
    tsHistory->setObjectName(QStringLiteral("tsHistory"));
    list = new TDeliveryListTab(tsHistory);
    auto *historyLayout = new QVBoxLayout(tsHistory);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->addWidget(list);
    pgc1->addTab(tsEdit, QIcon(QStringLiteral(":/icons/edit.svg")), QStringLiteral("【送货单编辑】"));
    pgc1->addTab(tsHistory, QIcon(QStringLiteral(":/icons/history.svg")),
                 QStringLiteral("【送货单记录：0】"));
    layout->addWidget(pgc1);
    setCentralWidget(central);

    // The tab is found with indexOf, so reordering the tabs does not break the caption update.
    connect(list, &TDeliveryListTab::captionChanged, this,
            [this](const QString &caption) { pgc1->setTabText(pgc1->indexOf(tsHistory), caption); });
    connect(list, &TDeliveryListTab::openRequested, this, &TfrmMain::openNoteForChange);
    // The view moves to the editor only when CopyAsNew succeeds.
    connect(list, &TDeliveryListTab::copyRequested, this, [this](const QString &deliveryNO) {
        if (editor->CopyAsNew(deliveryNO))
            pgc1->setCurrentWidget(tsEdit);
    });
    // A saved note rebuilds the list, and a new note is then selected in it.
    connect(editor, &TDeliveryEditorTab::notesChanged, list, &TDeliveryListTab::BindDeliveryList);
    connect(editor, &TDeliveryEditorTab::noteAdded, list, &TDeliveryListTab::selectDeliveryNO);
    connect(editor, &TDeliveryEditorTab::printRequested, list,
            [this](const QString &deliveryNO) { list->printNote(deliveryNO, true); });
    connect(editor, &TDeliveryEditorTab::numberWindowRequested, this,
            [this] { showWindow(QStringLiteral("TfrmDeliveryNO")); });
    // A saved note is confirmed for a few seconds in place of the user and folder.
    connect(editor, &TDeliveryEditorTab::statusMessage, this, [this](const QString &text) {
        // buildTabs runs before buildStatusBar sets stat1, so the check covers a message sent
        // before then.
        if (stat1)
            stat1->showMessage(text, 5000);
    });
}

void TfrmMain::openNoteForChange(const QString &deliveryNO)
{
    // As with a copy, the editor tab is shown only when the note could be opened.
    if (editor->OpenForChange(deliveryNO))
        pgc1->setCurrentWidget(tsEdit);
}

// Panel 0 shows the user, panel 1 the program folder and panel 2 the database. The bar and the
// first two panels are filtered, so double-clicking them opens the program folder; panel 2 is not
// filtered.
void TfrmMain::buildStatusBar()
{
    stat1 = statusBar();
    stat1->setObjectName(QStringLiteral("stat1"));
    statPanel0 = new QLabel(stat1);
    statPanel0->setObjectName(QStringLiteral("stat1Panel0"));
    statPanel0->setMinimumWidth(300);
    statPanel1 = new QLabel(stat1);
    statPanel1->setObjectName(QStringLiteral("stat1Panel1"));
    statPanel1->setMinimumWidth(50);
    statPanel2 = new QLabel(stat1);
    statPanel2->setObjectName(QStringLiteral("stat1Panel2"));
    stat1->addWidget(statPanel0);
    stat1->addWidget(statPanel1, 1);
    stat1->addWidget(statPanel2, 1);
    stat1->installEventFilter(this);
    statPanel0->installEventFilter(this);
    statPanel1->installEventFilter(this);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_shown limits FormShow to the first show. The window shown again after a hide does not run
    // it again.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// main shows this window only after ShowLogin succeeds, so CurrentUser is already filled when this
// runs.
void TfrmMain::FormShow()
{
    pgc1->setCurrentWidget(tsEdit);
    const TCurrentUser &user = CurrentUser();
    // The power is shown in the current language; it is stored as it was given.
    statPanel0->setText(CustomText(QStringLiteral("当前用户: ")) + user.RealName + QStringLiteral(" [ ") +
                        CustomText(user.Power) + QStringLiteral(" ]"));
    statPanel1->setText(CustomText(QStringLiteral("程序目录: ")) +
                        QDir::toNativeSeparators(AppPaths::programDir()));
    statPanel2->setText(DatabaseInUseText());
    // The remote connection is the administrator's: it moves every PC's data.
    if (auto *sqlServer = findChild<QAction *>(QStringLiteral("mniSqlServer")))
        sqlServer->setVisible(CurrentUserIsAdministrator());
    editor->FormShow();
    LoadBackupFolderSetting();
    list->FormShow();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The close proceeds only after a restore, or once the closing backup has finished.
    if (m_skipClosingBackup || m_closing == TClosing::Done) {
        closeOtherWindows();
        event->accept();
        return;
    }
    // Every exit leaves a backup. The window goes at once; the program ends when
    // the backup is done.
    event->ignore();
    // While the backup runs, further closes are ignored and do not start a second backup.
    if (m_closing == TClosing::No)
        startClosingBackup();
}

void TfrmMain::closeOtherWindows()
{
    // Works on a copy of the top-level list, because closing windows can change the set.
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (window != this && window->isVisible())
            window->close();
}

// Ends in closingBackupDone once the job finishes. If WindowOf gives a backup window, that
// window's startBackup makes the job. Otherwise a new job is built here and deletes itself when it
// finishes.
void TfrmMain::startClosingBackup()
{
    m_closing = TClosing::BackingUp;
    closeOtherWindows();
    hide();

    // The backup window's action, as the menu runs it; the window stays hidden.
    TBackupJob *job = nullptr;
    if (auto *window = WindowOf<TfrmDatabaseBackup>(this)) {
        job = window->startBackup();
    } else {
        job = new TBackupJob(BackupFolder(), this);
        connect(job, &TBackgroundJob::finished, job, &QObject::deleteLater);
        job->start();
    }
    // Shown only when the backup takes longer than a moment.
    auto *progress = new QProgressDialog(QStringLiteral("正在备份数据，请稍候…"), QString(), 0, 0, this);
    progress->setObjectName(QStringLiteral("closingBackupProgress"));
    progress->setWindowTitle(QStringLiteral("Tavrin"));
    // Work under way cannot be called off; closing this window must not end the program.
    progress->setWindowFlag(Qt::WindowCloseButtonHint, false);
    progress->setAttribute(Qt::WA_QuitOnClose, false);
    // Without these two settings, reaching the maximum of a 0-to-0 range would reset or hide the
    // dialog. Instead it stays until the finished handler deletes it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // The dialog appears only if the job is still running after 600 ms; setValue(0) starts that
    // clock.
    progress->setMinimumDuration(600);
    progress->setValue(0);
    connect(job, &TBackgroundJob::finished, this, [this, job, progress] {
        delete progress;
        closingBackupDone(job->result());
    });
}

void TfrmMain::closingBackupDone(const TBackupResult &result)
{
    // A failed backup is never silent: said before the program ends.
    if (!result.ok)
        MsgError(QStringLiteral("备份数据失败：") + result.why);
    // Done is set before close(), so closeEvent accepts this time and closes the other windows.
    m_closing = TClosing::Done;
    emit closingBackupFinished(result.ok);
    close();
    QApplication::quit();
}

// Connected in showWindow to a finished restore. The skip flag lets closeEvent accept at once, so
// no closing backup runs.
void TfrmMain::quitWithoutBackup()
{
    m_skipClosingBackup = true;
    close();
    QApplication::quit();
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        FormResize();
}

// Saves 1 when maximized and 0 otherwise. Nothing is saved while the window is hidden or
// minimized; for example, minimizing a maximized window leaves the stored 1 in place.
void TfrmMain::FormResize()
{
    if (!isVisible() || (windowState() & Qt::WindowMinimized))
        return;
    IniWriteInteger(kMain, QStringLiteral("WindowState"), (windowState() & Qt::WindowMaximized) ? 1 : 0);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == stat1 || watched == statPanel0 || watched == statPanel1)) {
        stat1DblClick();
        // Returning true consumes the double-click.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// showWindow runs on every menu click for the same kept window. Qt::UniqueConnection stops the
// restored and saved signals from being connected more than once.
void TfrmMain::showWindow(const QString &className)
{
    QWidget *window = ShowWindowNamed(className, this);
    if (!window)
        return;
    // Windows tell the main window what it must follow; connected once per window.
    if (auto *restore = qobject_cast<TfrmDatabaseRestore *>(window))
        connect(restore, &TfrmDatabaseRestore::restored, this, &TfrmMain::quitWithoutBackup,
                Qt::UniqueConnection);
    else if (auto *numbers = qobject_cast<TfrmDeliveryNO *>(window))
        connect(numbers, &TfrmDeliveryNO::saved, editor, &TDeliveryEditorTab::edtDeliveryNOClick,
                Qt::UniqueConnection);
}

void TfrmMain::mniSystemClick()
{
    switch (tagOf(sender())) {
    case 1:
        showWindow(QStringLiteral("TfrmUser"));
        break;
    case 2:
        showWindow(QStringLiteral("TfrmDatabaseBackup"));
        break;
    case 3:
        showWindow(QStringLiteral("TfrmDatabaseRestore"));
        break;
    case 4:
        showWindow(QStringLiteral("TfrmTranslate"));
        break;
    case 5:
        openBackupFolder();
        break;
    case 6:
        createDesktopShortcut();
        break;
    default:
        break;
    }
}

void TfrmMain::mniBaseDataClick()
{
    // Indexed by the base-data tags 1 to 10; slot 0 stays empty because tag 0 means no item.
    static const QStringList windows = {
        QString(),
        QStringLiteral("TfrmCustomer"),
        QStringLiteral("TfrmProduct"),
        QStringLiteral("TfrmProductUnit"),
        QStringLiteral("TfrmDeliveryNO"),
        QStringLiteral("TfrmRemark"),
        QStringLiteral("TfrmDirector"),
        QStringLiteral("TfrmStorage"),
        QStringLiteral("TfrmAccounting"),
        QStringLiteral("TfrmImportCustomer"),
        QStringLiteral("TfrmImportProduct"),
    };
    const int tag = tagOf(sender());
    if (tag > 0 && tag < windows.size())
        showWindow(windows[tag]);
}

void TfrmMain::mniStatClick()
{
    const int tag = tagOf(sender());
    if (tag == 1)
        showWindow(QStringLiteral("TfrmStatDelivery"));
    else if (tag == 2)
        showWindow(QStringLiteral("TfrmStatSale"));
}

void TfrmMain::mniHelperClick()
{
    switch (tagOf(sender())) {
    case 1:
        showWindow(QStringLiteral("TfrmHelp"));
        break;
    case 2:
        openConfiguredPage(QStringLiteral("HomePageUrl"));
        break;
    case 3:
        openConfiguredPage(QStringLiteral("ContactQQUrl"));
        break;
    case 4:
        openConfiguredPage(QStringLiteral("ContactWangWangUrl"));
        break;
    case 5:
        showWindow(QStringLiteral("TfrmAbout"));
        break;
    default:
        break;
    }
}

// The address is read from the [Main] section and trimmed. If it is empty, the hint names the key
// so the user can fill it in.
void TfrmMain::openConfiguredPage(const QString &key)
{
    const QString address = IniReadString(kMain, key, QString()).trimmed();
    if (address.isEmpty()) {
        MsgHint(QStringLiteral("尚未设置网址：请在 Data/Config.ini 的 [Main] 中填写 ") + key +
                QStringLiteral("。"));
        return;
    }
    PlatformShell::OpenWebPage(address);
}

void TfrmMain::mniPrintSettingClick()
{
    showWindow(QStringLiteral("TfrmPrintSetting"));
}
void TfrmMain::mniTemplateClick()
{
    showWindow(QStringLiteral("TfrmTemplate"));
}
void TfrmMain::mniSqlServerClick()
{
    showWindow(QStringLiteral("TfrmSqlServer"));
}
void TfrmMain::mniComputeClick()
{
    PlatformShell::StartCalculator();
}

void TfrmMain::mniSkinClick()
{
    // The new state comes from SkinActive rather than the item's own checked state. The stored
    // setting is what the constructor reads on the next start.
    const bool on = !SkinActive();
    ApplySkin(on);
    mniSkin->setChecked(on);
    IniWriteBool(kMain, QStringLiteral("ActiveSkin"), on);
}

void TfrmMain::LanguageItemClick()
{
    auto *item = qobject_cast<QAction *>(sender());
    if (!item)
        return;
    const QString name = item->data().toString();
    SetCurrentLanguageName(name);
    // The items are not grouped, so every item is unchecked by hand before the chosen one is
    // checked.
    for (QAction *other : mniLanguage->actions())
        other->setChecked(false);
    item->setChecked(true);
    // Qt's own texts are loaded only at start in main, so the change takes full effect after a
    // restart.
    IniWriteString(kMain, QStringLiteral("CurrentLanguage"), name);
    MsgPlain(QStringLiteral("设置成功，重启软件后生效！"));
}

void TfrmMain::stat1DblClick()
{
    PlatformShell::OpenFolder(AppPaths::programDir());
}

void TfrmMain::openBackupFolder()
{
    const QString folder = BackupFolder();
    // The backup folder is made only by a backup, so before the first one there is nothing to
    // open.
    if (!QDir(folder).exists()) {
        MsgHint(QStringLiteral("尚未备份，目录不存在！"));
        return;
    }
    PlatformShell::OpenFolder(folder);
}

void TfrmMain::createDesktopShortcut()
{
    const QString icon = AppPaths::dataDir() + QStringLiteral("/tavrin.svg");
    // The shortcut is given a file in the data folder rather than the resource. That file is
    // copied out only when it is missing, and an existing one is kept.
    if (!QFile::exists(icon))
        QFile::copy(QStringLiteral(":/icons/tavrin.svg"), icon);
    PlatformShell::WriteDesktopShortcut(QApplication::applicationFilePath(), icon);
}
