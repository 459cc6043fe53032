/*
 * The remote connection window loads section SqlServer of the settings file into its fields each
 * time the program shows it, and writes them back on Save. The password goes through EncryptString
 * and DecryptString with ScrambleKey(). Save writes nothing unless scrambling gives a result, and
 * afterwards offerRestart() may ask to start again. Test tries either the typed values or the
 * connection the program already uses.
 */
#include "maintenance/ufrmSqlServer.h"

#include "config/AppPaths.h"
#include "config/Clock.h"
#include "config/IniHelper.h"
#include "store/ADOHelper.h"
#include "store/Messages.h"
#include "store/Scramble.h"
#include "store/ServerSettings.h"
#include "widgets/ProgramRestart.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// One section holds every key read in FormShow and written in btnSaveClick.
const QString kSection = QStringLiteral("SqlServer");

// Gives a 24-hour time such as 14:05:09, which ends every status message.
QString timeOfDay()
{
    return Clock::now().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

TfrmSqlServer::TfrmSqlServer(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSqlServer"));
    setWindowTitle(QStringLiteral("远程连接"));
    setProperty("noTranslate", true);
    QFont f = font();
    // The 17-pixel font is set on the window, so every child without a font of its own takes it.
    f.setPixelSize(17);
    setFont(f);

    auto *form = new QFormLayout;
    // label and edit are taken by reference so that the member pointers get set. The row order on
    // screen is the order of the calls below.
    const auto addField = [&](QLabel *&label, const char *labelName, const QString &text, QLineEdit *&edit,
                              const char *editName) {
        label = new QLabel(text, this);
        label->setObjectName(QLatin1String(labelName));
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(editName));
        label->setBuddy(edit);
        form->addRow(label, edit);
    };
    addField(Label1, "Label1", QStringLiteral("服务器名"), edDataSource, "edDataSource");
    addField(lbl1, "lbl1", QStringLiteral("服务端口"), edtPort, "edtPort");
    addField(Label4, "Label4", QStringLiteral("数据库名"), edDatabase, "edDatabase");
    addField(Label2, "Label2", QStringLiteral("用户名"), edUserID, "edUserID");
    addField(Label3, "Label3", QStringLiteral("密码"), edPassword, "edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    chkEnabled = new QCheckBox(QStringLiteral("使用服务器数据库"), this);
    chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    // The empty label puts the check box in the field column, under the edits.
    form->addRow(QString(), chkEnabled);

    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    QPalette red = lblMsg->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    // The red palette is used for every message, whether it reports success or failure.
    lblMsg->setPalette(red);

    btnTest = new QPushButton(QStringLiteral("测试"), this);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnTest->setAutoDefault(false);
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Save is the default button, so Enter in any field saves. Test and Close have autoDefault
    // off, so focusing them does not take that role away.
    btnSave->setDefault(true);
    btnCencel = new QPushButton(QStringLiteral("关闭"), this);
    btnCencel->setObjectName(QStringLiteral("btnCencel"));
    btnCencel->setAutoDefault(false);

    // findChildren searches recursively and marks every widget made so far. A widget created after
    // this loop would lack the mark.
    for (QWidget *w : findChildren<QWidget *>())
        w->setProperty("noTranslate", true);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(btnTest);
    buttonRow->addStretch(1);
    buttonRow->addWidget(btnSave);
    buttonRow->addWidget(btnCencel);
    auto *root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(lblMsg);
    root->addStretch(1);
    root->addLayout(buttonRow);
    resize(470, 321);

    connect(btnTest, &QPushButton::clicked, this, &TfrmSqlServer::btnTestClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSqlServer::btnSaveClick);
    connect(btnCencel, &QPushButton::clicked, this, &TfrmSqlServer::btnCencelClick);
}

void TfrmSqlServer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each show made by the program reloads the fields from the file, so edits that were not saved
    // are dropped when the window reopens.
    if (!event->spontaneous())
        FormShow();
}

void TfrmSqlServer::FormShow()
{
    // A missing key reads as an empty string, and the field then starts empty.
    const QString dataSource = IniReadString(kSection, QStringLiteral("DataSource"), QString());
    const QString port = IniReadString(kSection, QStringLiteral("Port"), QString());
    const QString database = IniReadString(kSection, QStringLiteral("Database"), QString());
    const QString userId = IniReadString(kSection, QStringLiteral("UserID"), QString());
    const QString scrambled = IniReadString(kSection, QStringLiteral("Password"), QString());
    const QString password = DecryptString(scrambled, ScrambleKey());

    edDataSource->setText(dataSource);
    edtPort->setText(port);
    edUserID->setText(userId);
    edPassword->setText(password);
    edDatabase->setText(database);
    // The check box comes from ServerModeEnabled(), not straight from the Enabled key that Save
    // writes.
    chkEnabled->setChecked(ServerModeEnabled());
}

void TfrmSqlServer::btnSaveClick()
{
    const QString scrambled = EncryptString(edPassword->text(), ScrambleKey());
    // The scrambling has said why it failed; nothing is saved then, so the old
    // password is not replaced by an empty one.
    if (scrambled.isEmpty()) {
        lblMsg->setText(QStringLiteral("保存失败 ") + timeOfDay());
        return;
    }
    // The fields are written exactly as typed. Test trims all of them but the password, so a saved
    // value can carry spaces that a test ignored.
    IniWriteString(kSection, QStringLiteral("DataSource"), edDataSource->text());
    IniWriteString(kSection, QStringLiteral("Port"), edtPort->text());
    IniWriteString(kSection, QStringLiteral("Database"), edDatabase->text());
    IniWriteString(kSection, QStringLiteral("UserID"), edUserID->text());
    // The settings file is the owner's alone before the password goes in (a
    // rewrite keeps the permissions), and again after, should it have been created
    // only now.
    const QString config = AppPaths::configFile();
    RestrictToOwner(config);
    IniWriteString(kSection, QStringLiteral("Password"), scrambled);
    RestrictToOwner(config);
    // Enabled is written as "1" or "0".
    IniWriteString(kSection, QStringLiteral("Enabled"),
                   chkEnabled->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    lblMsg->setText(QStringLiteral("保存成功 ") + timeOfDay());
    // This comes after the success text, because offerRestart() appends to it.
    offerRestart();
}

// The program keeps working on the database it opened at start; say so when the
// saved settings name another one, and offer to start again on it now.
void TfrmSqlServer::offerRestart()
{
    if (!ServerSettingsWaitForRestart())
        return;
    // For example, "保存成功 14:05:09" becomes "保存成功 14:05:09，重新启动软件后生效".
    lblMsg->setText(lblMsg->text() + QStringLiteral("，") + QStringLiteral("重新启动软件后生效"));
    // Without a confirmation the program keeps running on its current database, and the saved
    // settings wait for the next start.
    if (MsgConfirm(QStringLiteral("远程连接的设置已保存，重新启动软件后生效。\n现在重新启动软件吗？")))
        RequestProgramRestart();
}

// With the server ticked, tries exactly the typed server, database and
// account, and says what failed; unticked, the settings are not in use and the
// database the program works on is probed.
void TfrmSqlServer::btnTestClick()
{
    // The test runs on this thread. The button stays disabled until the call returns, so the test
    // cannot be started again meanwhile.
    btnTest->setEnabled(false);
    QString why;
    bool connected = false;
    if (chkEnabled->isChecked()) {
        TServerSettings typed;
        // The typed settings are tested as enabled. All values but the password are trimmed, so
        // spaces in a password count.
        typed.enabled = true;
        typed.host = edDataSource->text().trimmed();
        typed.port = edtPort->text().trimmed();
        typed.database = edDatabase->text().trimmed();
        typed.user = edUserID->text().trimmed();
        typed.password = edPassword->text();
        why = TestServerConnection(typed);
        // An empty reason means the connection succeeded.
        connected = why.isEmpty();
    } else {
        // This branch leaves why empty, so only success or failure and the time are shown.
        connected = CanConnect(3);
    }
    QString text = (connected ? QStringLiteral("连接成功 ") : QStringLiteral("连接失败 ")) + timeOfDay();
    // A failure reason follows a full-width colon, as in "连接失败 14:05:09：" and the reason.
    if (!why.isEmpty())
        text += QStringLiteral("：") + why;
    lblMsg->setText(text);
    // Wrapping lets a long reason fit the window's width.
    lblMsg->setWordWrap(true);
    btnTest->setEnabled(true);
}

void TfrmSqlServer::btnCencelClick()
{
    close();
}
