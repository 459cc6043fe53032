/*
 * Builds the full-screen, frameless login dialog: a centred fixed-size panel with name and
 * password fields, image buttons and two links. On showing, it connects and lists the active
 * names. showDatabaseState reports a closed or read-only database on the panel and shows the
 * restore link only while the database is closed. A successful login stores the user and the name
 * typed, then accepts, which is what ShowLogin reports.
 */
#include "users/ufrmLogin.h"

#include "maintenance/ufrmRestoreFromBackup.h"
#include "maintenance/ufrmSqlServer.h"
#include "store/ADOHelper.h"
#include "store/Messages.h"
#include "users/Login.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QToolButton>

namespace {

QPixmap svgPixmap(const QString &resource, const QSize &size)
{
    QPixmap pixmap(size);
    // A transparent fill keeps the areas the SVG does not paint see-through; the renderer scales
    // the image to the pixmap's size.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

QToolButton *pictureButton(QWidget *parent, const QString &name, const QString &resource, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(resource));
    // Every picture button shows its icon at 96 by 34, with no border or background, so only the
    // image is seen.
    button->setIconSize(QSize(96, 34));
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

QToolButton *linkButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Strong focus lets Tab reach the link, and the :focus style marks it, so Enter can press it
    // through handleKey.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: #2f5d7c; text-decoration: underline; border: none; }"
                       "QToolButton:focus { background: #dde7ef; border-radius: 3px; }"));
    return button;
}

QLabel *panelLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

TfrmLogin::TfrmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("登录"));
    // Frameless and on top: the dialog covers the screen and keeps in front of other windows.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

    imgBackground = new QLabel(this);
    imgBackground->setObjectName(QStringLiteral("imgBackground"));
    imgBackground->setScaledContents(true);

    spnlLoginUI = new QFrame(this);
    spnlLoginUI->setObjectName(QStringLiteral("spnlLoginUI"));
    // Panel children are placed by fixed geometry inside 379 by 277, matching the panel image.
    spnlLoginUI->setFixedSize(379, 277);
    imgLoginUI = new QLabel(spnlLoginUI);
    imgLoginUI->setObjectName(QStringLiteral("imgLoginUI"));
    imgLoginUI->setGeometry(0, 0, 379, 277);
    imgLoginUI->setPixmap(svgPixmap(QStringLiteral(":/login/panel.svg"), QSize(379, 277)));

    auto *sLabel2 = panelLabel(spnlLoginUI, QStringLiteral("sLabel2"), QStringLiteral("用户名"));
    sLabel2->setGeometry(40, 80, 70, 26);
    cbUserName = new QComboBox(spnlLoginUI);
    cbUserName->setObjectName(QStringLiteral("cbUserName"));
    cbUserName->setEditable(true);
    // Names typed into the box are not added to its list.
    cbUserName->setInsertPolicy(QComboBox::NoInsert);
    cbUserName->setGeometry(115, 80, 220, 28);
    sLabel2->setBuddy(cbUserName);

    auto *sLabel3 = panelLabel(spnlLoginUI, QStringLiteral("sLabel3"), QStringLiteral("密码"));
    sLabel3->setGeometry(40, 118, 70, 26);
    edtPWD = new QLineEdit(spnlLoginUI);
    edtPWD->setObjectName(QStringLiteral("edtPWD"));
    edtPWD->setEchoMode(QLineEdit::Password);
    edtPWD->setToolTip(QStringLiteral("初始密码为空"));
    edtPWD->setPlaceholderText(QStringLiteral("初始密码为空"));
    edtPWD->setGeometry(115, 118, 220, 28);
    sLabel3->setBuddy(edtPWD);

    auto *sLabel1 =
        panelLabel(spnlLoginUI, QStringLiteral("sLabel1"), QStringLiteral("最高管理员: admin   默认无密码"));
    sLabel1->setGeometry(40, 152, 300, 20);
    sLabel1->setStyleSheet(QStringLiteral("color: #5b6b77;"));

    imgLogin = pictureButton(spnlLoginUI, QStringLiteral("imgLogin"), QStringLiteral(":/login/login.svg"),
                             QStringLiteral("登录"));
    imgExit = pictureButton(spnlLoginUI, QStringLiteral("imgExit"), QStringLiteral(":/login/close.svg"),
                            QStringLiteral("关闭"));
    imgLogin->setGeometry(118, 238, 100, 36);
    imgExit->setGeometry(236, 238, 100, 36);

    // Two links above the separator: the server settings, shown to everyone (the
    // way back in when the database server has moved), and the restore, shown
    // when the database cannot be opened. Below them only the two buttons, so
    // nothing overlaps in any state or language.
    lblSqlServer = linkButton(spnlLoginUI, QStringLiteral("lblSqlServer"), QStringLiteral("远程连接"));
    btnRestoreBackup =
        linkButton(spnlLoginUI, QStringLiteral("btnRestoreBackup"), QStringLiteral("从备份还原…"));
    // Hidden until showDatabaseState finds the database closed.
    btnRestoreBackup->setVisible(false);

    lblDbState = panelLabel(spnlLoginUI, QStringLiteral("lblDbState"), QString());
    lblDbState->setGeometry(20, 174, 339, 36);
    lblDbState->setWordWrap(true);
    // Its text is built from database errors and paths, so it is marked noTranslate.
    lblDbState->setProperty("noTranslate", true);
    lblDbState->setVisible(false);

    connect(imgLogin, &QToolButton::clicked, this, &TfrmLogin::actLoginExecute);
    connect(imgExit, &QToolButton::clicked, this, &TfrmLogin::imgExitClick);
    connect(btnRestoreBackup, &QToolButton::clicked, this, &TfrmLogin::btnRestoreBackupClick);
    connect(lblSqlServer, &QToolButton::clicked, this, &TfrmLogin::lblSqlServerClick);
    // Filters on both fields let Enter and Escape reach handleKey before the combo box or line
    // edit consume them.
    cbUserName->installEventFilter(this);
    edtPWD->installEventFilter(this);
    setTabOrder(cbUserName, edtPWD);
    setTabOrder(edtPWD, imgLogin);
    setTabOrder(imgLogin, imgExit);
    setTabOrder(imgExit, lblSqlServer);
    setTabOrder(lblSqlServer, btnRestoreBackup);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    ApplyLanguage(this);
}

void TfrmLogin::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    imgBackground->setGeometry(rect());
    // The background is rendered again at each new size instead of scaling one bitmap.
    imgBackground->setPixmap(svgPixmap(QStringLiteral(":/login/background.svg"), size()));
    centrePanel();
}

void TfrmLogin::centrePanel()
{
    // For 1920 by 1080 the panel goes to (770, 401): (1920 − 379) / 2 and (1080 − 277) / 2,
    // rounded down.
    spnlLoginUI->move((width() - spnlLoginUI->width()) / 2, (height() - spnlLoginUI->height()) / 2);
}

// Side by side at their texts' widths, which the language decides.
void TfrmLogin::placeLinks()
{
    constexpr int top = 212;
    constexpr int height = 22;
    const QSize server = lblSqlServer->sizeHint();
    lblSqlServer->setGeometry(16, top, server.width(), height);
    const QSize restore = btnRestoreBackup->sizeHint();
    // The restore link starts 12 pixels after the server link's right edge. A hint width of 80
    // ends the server link at x 95, so the restore link starts at 107.
    btnRestoreBackup->setGeometry(lblSqlServer->geometry().right() + 12, top, restore.width(), height);
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The names are listed only when the database answers; m_namesListed records that, so a later
    // login attempt fills the list when this one could not.
    if (ConnectForLogin()) {
        BindUserNameCombo(cbUserName);
        m_namesListed = true;
    }
    showDatabaseState();
    // The name is usually prefilled, so focus goes to the password.
    edtPWD->setFocus();
}

void TfrmLogin::showDatabaseState(const QString &note)
{
    // A closed database replaces the note with its error, and a read-only database replaces it
    // with the read-only text. problem is true exactly when the note was replaced.
    const bool open = CanConnect(3);
    QString state = note;
    if (!open)
        state = QStringLiteral("数据库无法打开：") + DatabaseOpenError();
    else if (DatabaseIsReadOnly())
        state = ReadOnlyDatabaseText();
    const bool problem = state != note;
    lblDbState->setText(state);
    lblDbState->setStyleSheet(problem ? QStringLiteral("color: #b3261e;")
                                      : QStringLiteral("color: #1e6b30;"));
    // When the database is closed, the tooltip shows the full failure text on separate lines, with
    // \r turned into \n.
    lblDbState->setToolTip(open ? state : DatabaseFailureText().replace('\r', '\n'));
    lblDbState->setVisible(!state.isEmpty());
    btnRestoreBackup->setVisible(!open);
    // The links are placed again because the restore link's visibility may have changed.
    placeLinks();
}

void TfrmLogin::BindUserNameCombo(QComboBox *box)
{
    box->clear();
    box->addItems(ActiveUserNames());
    // The edit text is set after the items, so the last login name shows rather than the first
    // listed one.
    box->setEditText(LastLoginName());
}

void TfrmLogin::actLoginExecute()
{
    // Each try opens the database again when it does not answer, so a mended
    // file is taken without a restart.
    if (!ConnectForLogin()) {
        MsgError(QStringLiteral("连接数据库失败\r\r") + DatabaseFailureText());
        // The database still does not answer, so MayOpenServerSettingsAtLogin allows the server
        // settings for anyone and they open at once.
        lblSqlServerClick();
        showDatabaseState();
        return;
    }
    if (!m_namesListed) {
        // The names could not be read when the window was shown; a name typed
        // since then stays.
        const QString typed = cbUserName->currentText();
        BindUserNameCombo(cbUserName);
        m_namesListed = true;
        if (!typed.isEmpty())
            cbUserName->setEditText(typed);
    }
    const QString typedName = cbUserName->currentText();
    // The raw password is passed in; CheckLogin trims it.
    const auto user = CheckLogin(typedName, edtPWD->text());
    if (!user) {
        MsgHint(QStringLiteral("登录失败，可能存在以下原因：\r\r1、用户名或密码错误；\r2、帐号失效。"));
        // The password is cleared after a failure, but the name stays for another try.
        edtPWD->clear();
        edtPWD->setFocus();
        return;
    }
    // SetCurrentUser's answer is not checked; a user already set stays in place.
    SetCurrentUser(*user);
    // The name is remembered as typed, which may differ in letter case from the stored one.
    RememberLastLogin(typedName);
    // accept() is called only here, after CheckLogin has returned an account.
    accept();
}

void TfrmLogin::imgExitClick()
{
    // Marks that the window was closed through the exit button or Escape rather than in some other
    // way.
    m_exitRequested = true;
    reject();
}

void TfrmLogin::lblSqlServerClick()
{
    // Checks the name and password as currently typed, so an administrator can open the settings
    // without logging in.
    if (!MayOpenServerSettingsAtLogin(cbUserName->currentText(), edtPWD->text())) {
        MsgHint(QStringLiteral(
            "只有管理员可以修改远程连接：请先在上面填写管理员的用户名和密码，再点【远程连接】。"));
        edtPWD->setFocus();
        return;
    }
    ShowWindowOf<TfrmSqlServer>(this);
}

void TfrmLogin::btnRestoreBackupClick()
{
    // A visible restore window is brought to the front instead of opening a second one.
    if (auto *open = findChild<TfrmRestoreFromBackup *>(); open && open->isVisible()) {
        open->raise();
        return;
    }
    auto *window = new TfrmRestoreFromBackup(DatabaseFailureText(), this);
    // The window deletes itself on close. open() shows it window-modal without blocking here, and
    // acceptance calls restoredFromBackup.
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &QDialog::accepted, this, &TfrmLogin::restoredFromBackup);
    PlaceWindow(window, this);
    window->open();
}

void TfrmLogin::restoredFromBackup()
{
    // The restored file may still not open; then only the panel's state is updated.
    if (!ConnectForLogin()) {
        showDatabaseState();
        return;
    }
    // The typed name is kept across refilling the list, since clearing the combo box would drop
    // it.
    const QString typed = cbUserName->currentText();
    BindUserNameCombo(cbUserName);
    m_namesListed = true;
    if (!typed.isEmpty())
        cbUserName->setEditText(typed);
    // Said on the panel: a box could fall behind this window, which stays on top.
    showDatabaseState(QStringLiteral("还原数据成功，请登录。"));
    edtPWD->setFocus();
}

bool TfrmLogin::handleKey(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter presses the link or button that has the keyboard; elsewhere it logs in.
        if (auto *button = qobject_cast<QToolButton *>(focusWidget()); button && button != imgLogin)
            button->click();
        else
            actLoginExecute();
        return true;
    }
    if (key == Qt::Key_Escape) {
        imgExitClick();
        return true;
    }
    return false;
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    // The same key handling for the filtered fields as for the dialog itself; an unhandled key
    // goes on to QDialog.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event->key()))
        QDialog::keyPressEvent(event);
}

bool ShowLogin()
{
    TfrmLogin login;
    // True only after a successful login, since accept() is reached only through actLoginExecute.
    return login.exec() == QDialog::Accepted;
}
