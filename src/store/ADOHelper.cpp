#include "store/ADOHelper.h"

#include "config/AppPaths.h"
#include "config/InstanceLock.h"
#include "config/LanguageHelper.h"
#include "store/DataChanges.h"
#include "store/DatabaseFiles.h"
#include "store/Engine.h"
#include "store/Messages.h"
#include "store/Schema.h"
#include "store/ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>

namespace {

const QString kConnection = QStringLiteral("tavrin");
int g_transactionDepth = 0;
bool g_lastReadOnly = false; // the last failing statement was refused as read-only
bool g_readOnlySaid = false; // … and the clerk was told so in this transaction
int g_quietReadOnly = 0;     // TQuietReadOnly objects alive
qint64 g_lastInsertId = 0;   // on the server, given back by the insert itself

QString errorClass(const QSqlError &error)
{
    switch (error.type()) {
    case QSqlError::ConnectionError:
        return QStringLiteral("QSqlError (ConnectionError)");
    case QSqlError::StatementError:
        return QStringLiteral("QSqlError (StatementError)");
    case QSqlError::TransactionError:
        return QStringLiteral("QSqlError (TransactionError)");
    case QSqlError::UnknownError:
    case QSqlError::NoError:
        break;
    }
    return QStringLiteral("QSqlError (UnknownError)");
}

QString errorMessage(const QSqlError &error)
{
    const QString driver = error.driverText();
    const QString database = error.databaseText();
    if (driver.isEmpty() || database.isEmpty() || driver == database)
        return database.isEmpty() ? driver : database;
    return database + " (" + driver + ")";
}

bool runPlain(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql);
}

bool isIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// Opens a connection on the file; read-only for looking at a file we did not make.
QSqlDatabase openConnection(const QString &path, bool readOnly)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(path);
    db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=3000")
                                  : QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    db.open();
    return db;
}

bool g_noticesActive = false; // the open server connection listens for other PCs' writes

void dropConnection()
{
    if (!QSqlDatabase::contains(kConnection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
    g_transactionDepth = 0;
    g_noticesActive = false;
}

QString g_openError;
bool g_readOnly = false;
TServerSettings g_server; // the server of the open connection, in server mode

enum class TFileKind { Ours, Blank, Foreign };

// What an existing file is, read without changing it: this program's database,
// the blank file of a first start that died before the tables were made, or
// anything else (which is never touched).
TFileKind examineFile(const QString &path, QString *why)
{
    DbFiles::TScopedConnection connection(path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!connection.isOpen()) {
        *why = DbFiles::plainReason(connection.db().lastError());
        return TFileKind::Foreign;
    }
    {
        QSqlQuery probe(connection.db());
        if (!probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))) {
            *why = DbFiles::plainReason(probe.lastError());
            return TFileKind::Foreign;
        }
    }
    if (Schema::IsBlankDatabase(connection.db()))
        return TFileKind::Blank;
    QString detail;
    if (Schema::LooksLikeProgramDatabase(connection.db(), &detail))
        return TFileKind::Ours;
    *why = detail == QStringLiteral("由更新版本的程序创建")
               ? QStringLiteral("数据库由更新版本的程序创建，请使用新版程序")
               : QStringLiteral("不是本程序的数据库（") + detail + QStringLiteral("）");
    return TFileKind::Foreign;
}

// Builds the shipped database under a temporary name beside the target and
// renames it into place once its tables and shipped rows are complete, so a
// start that dies halfway leaves no file that blocks the next one. A blank
// leftover of such a start, and its journal files, are replaced.
bool createDatabaseFile(const QString &path, QString *why)
{
    const QString folder = QFileInfo(path).absolutePath();
    QString error;
    const QString temporary = DbFiles::createTemporaryFile(folder, QStringLiteral("new"), &error);
    if (temporary.isEmpty()) {
        *why = QStringLiteral("无法在数据目录中创建文件：") + error;
        return false;
    }
    bool ok = false;
    {
        DbFiles::TScopedConnection connection(temporary, QString());
        ok = connection.isOpen();
        if (!ok)
            error = DbFiles::plainReason(connection.db().lastError());
        ok = ok && Schema::Create(connection.db(), &error);
    }
    ok = ok && DbFiles::syncFile(temporary);
    if (ok) {
        for (const QString &stale : DbFiles::companions(path))
            QFile::remove(stale);
        ok = DbFiles::replaceFile(temporary, path, &error);
    }
    if (!ok) {
        for (const QString &file : QStringList{temporary} + DbFiles::companions(temporary))
            QFile::remove(file);
        *why = QStringLiteral("无法创建数据库：") + error;
        return false;
    }
    DbFiles::syncFolder(folder);
    return true;
}

void applyPragmas(QSqlDatabase &db)
{
    runPlain(db, QStringLiteral("PRAGMA journal_mode = WAL"));
    runPlain(db, QStringLiteral("PRAGMA synchronous = FULL"));
    runPlain(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
}

// A file the system lets us read but not write opens all the same; a write
// that is rolled back at once tells.
bool canWrite(QSqlDatabase &db)
{
    if (!runPlain(db, QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    const bool ok = runPlain(db, QStringLiteral("PRAGMA user_version = %1").arg(Schema::CurrentVersion));
    runPlain(db, QStringLiteral("ROLLBACK"));
    return ok;
}

bool failOpen(const QString &why)
{
    dropConnection();
    g_openError = why;
    return false;
}

// Other PCs' writes arrive as notices on the connection's socket, read by the
// event loop; each is announced as if this PC had written the table. Notices
// of our own writes are skipped: those were announced when made.
void listenForServerNotices()
{
    g_noticesActive = false;
    QSqlDatabase db = Database();
    if (!Schema::EnsureServerNotices(db))
        return;
    QSqlDriver *driver = db.driver();
    if (!driver->subscribedToNotifications().contains(Schema::ServerNoticeChannel()) &&
        !driver->subscribeToNotification(Schema::ServerNoticeChannel()))
        return;
    // One handler per driver: a reconnect keeps the driver and subscribes again.
    static QPointer<QSqlDriver> listening;
    if (listening != driver) {
        QObject::connect(driver, &QSqlDriver::notification, driver,
                         [](const QString &, QSqlDriver::NotificationSource source, const QVariant &payload) {
                             if (source == QSqlDriver::OtherSource)
                                 TDataChanges::instance().notify(
                                     Schema::CanonicalTableName(payload.toString()));
                         });
        listening = driver;
    }
    g_noticesActive = true;
}

// Opens the server database named by the settings. An empty database gets the
// tables and the shipped rows; one that holds anything else is refused and left
// as it is.
bool openServer()
{
    g_server = TServerSettings::read();
    QString why;
    if (!OpenServerConnection(kConnection, g_server, &why))
        return failOpen(QStringLiteral("无法连接数据库服务器：") + why);
    Schema::TServerContent content = Schema::TServerContent::Foreign;
    {
        QSqlDatabase db = Database();
        content = Schema::ExamineServer(db, &why);
        if (content == Schema::TServerContent::Empty && !Schema::CreateOnServer(db, &why))
            content = Schema::TServerContent::Empty;
        else if (content == Schema::TServerContent::Empty) {
            listenForServerNotices();
            return true;
        }
    }
    switch (content) {
    case Schema::TServerContent::Ours: {
        QSqlDatabase db = Database();
        if (!Schema::MigrateServer(db, &why))
            return failOpen(QStringLiteral("无法升级数据库：") + why);
        listenForServerNotices();
        return true;
    }
    case Schema::TServerContent::Empty:
        return failOpen(QStringLiteral("无法在服务器上建立数据表：") + why);
    case Schema::TServerContent::Foreign:
        break;
    }
    return failOpen(QStringLiteral("服务器上的数据库 %1 不是本程序的数据库（%2），程序不会改动它")
                        .arg(g_server.database, why));
}

// A server connection that stopped answering (cable pulled, server restarted)
// is opened again, but never inside a transaction: what was begun there is lost
// and must fail as a whole.
bool reconnectServer()
{
    if (g_transactionDepth != 0)
        return false;
    QSqlDatabase db = Database();
    db.close();
    if (!db.open()) {
        g_openError =
            QStringLiteral("无法连接数据库服务器：") +
            PlainServerReason(db.lastError().databaseText() + QLatin1Char(' ') + db.lastError().driverText(),
                              g_server);
        return false;
    }
    g_openError.clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT 1")) || !q.next())
        return false;
    // A new session listens afresh; what other PCs wrote meanwhile went unheard.
    listenForServerNotices();
    for (const QString &table : Schema::TableNames())
        TDataChanges::instance().notify(table);
    return true;
}

} // namespace

bool OpenDatabase()
{
    dropConnection();
    g_openError.clear();
    g_readOnly = false;
    if (ServerModeEnabled())
        return openServer();
    const QString path = AppPaths::databaseFile();
    QString why;
    const TFileKind kind = QFileInfo::exists(path) ? examineFile(path, &why) : TFileKind::Blank;
    if (kind == TFileKind::Foreign)
        return failOpen(why);
    if (kind == TFileKind::Blank) {
        // Another copy running on the folder makes its own database.
        if (AnotherCopyHoldsDataFolder())
            return failOpen(QStringLiteral("程序已在运行：") + QDir::toNativeSeparators(AppPaths::dataDir()));
        if (!createDatabaseFile(path, &why))
            return failOpen(why);
    }

    QSqlDatabase db = openConnection(path, false);
    if (!db.isOpen())
        return failOpen(DbFiles::plainReason(db.lastError()));
    applyPragmas(db);
    g_readOnly = !canWrite(db);
    if (!g_readOnly)
        DbFiles::makeOwnerOnly(path);
    QString error;
    // A file that cannot be written is read as it is, bin or not.
    if (!Schema::Migrate(db, &error) && !g_readOnly)
        return failOpen(QStringLiteral("无法升级数据库：") + error);
    // Without it the list's search reads every line; a file that cannot be
    // written is searched the slow way.
    if (!g_readOnly)
        Schema::EnsureSearchIndex(db);
    return true;
}

TServerSettings OpenServerSettings()
{
    return Engine::IsServer() ? g_server : TServerSettings();
}

bool ServerSettingsWaitForRestart()
{
    return !TServerSettings::read().sameDatabaseAs(OpenServerSettings());
}

QString DatabaseInUseText()
{
    const TServerSettings server = OpenServerSettings();
    if (!server.enabled)
        return CustomText(QStringLiteral("数据库: ")) + QDir::toNativeSeparators(AppPaths::databaseFile());
    const QString port = server.port.isEmpty() ? QString() : QStringLiteral(":") + server.port;
    return CustomText(QStringLiteral("数据库: ")) + CustomText(QStringLiteral("服务器 ")) + server.host +
           port + QStringLiteral(" / ") + server.database;
}

QString DatabaseOpenError()
{
    return g_openError;
}

QString DatabaseUnreachableText()
{
    if (!g_openError.isEmpty())
        return g_openError;
    if (Engine::IsServer() || ServerModeEnabled())
        return CustomText(QStringLiteral("无法连接数据库服务器"));
    return CustomText(QStringLiteral("无法读取数据库文件 %1"))
        .arg(QDir::toNativeSeparators(AppPaths::databaseFile()));
}

bool DatabaseIsReadOnly()
{
    return CanConnect() && g_readOnly;
}

void CloseDatabase()
{
    dropConnection();
}

QSqlDatabase Database()
{
    return QSqlDatabase::database(kConnection, false);
}

bool CanConnect(int)
{
    QSqlDatabase db = Database();
    if (!db.isValid())
        return false;
    const bool server = db.driverName() == QStringLiteral("QPSQL");
    if (!db.isOpen())
        return server && reconnectServer();
    // Inside a transaction the statements themselves show a lost connection,
    // and a reconnect could not continue the transaction anyway: no probe, so
    // a save on a server costs no extra round trip per statement.
    if (g_transactionDepth != 0)
        return true;
    {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT 1")) && q.next())
            return true;
    }
    return server && reconnectServer();
}

QString DbErrorReport(const QString &operation, const QString &errorClass, const QString &message)
{
    return QStringLiteral("函数名：") + operation + QStringLiteral("\r异常类名：") + errorClass +
           QStringLiteral("\r") + QStringLiteral("异常信息：") + message;
}

void ReportDbError(const QString &operation, const QSqlError &error)
{
    g_lastReadOnly = IsReadOnlyError(error);
    if (!g_lastReadOnly) {
        MsgPlain(DbErrorReport(operation, errorClass(error), errorMessage(error)));
        return;
    }
    // Every further statement of the transaction fails alike: one box says it.
    if (g_quietReadOnly > 0 || (g_readOnlySaid && g_transactionDepth > 0))
        return;
    g_readOnlySaid = g_transactionDepth > 0;
    MsgError(ReadOnlyWriteText());
}

bool IsReadOnlyError(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    if (Engine::IsServer())
        return code == QStringLiteral("25006"); // read_only_sql_transaction
    bool ok = false;
    const int sqliteCode = code.toInt(&ok);
    return ok && (sqliteCode & 0xFF) == 8; // SQLITE_READONLY; the byte above tells which kind
}

bool LastWriteWasReadOnly()
{
    return g_lastReadOnly;
}

QString ReadOnlyWriteText()
{
    return CustomText(QStringLiteral("数据库文件只读，无法保存。"));
}

TQuietReadOnly::TQuietReadOnly()
{
    ++g_quietReadOnly;
}

TQuietReadOnly::~TQuietReadOnly()
{
    --g_quietReadOnly;
}

namespace {

// Whether a statement may be sent. On a server no probe goes first, a round trip
// per statement: the statement itself shows a lost connection (runStatement).
bool readyToRun()
{
    if (!Engine::IsServer())
        return CanConnect();
    QSqlDatabase db = Database();
    return db.isValid() && (db.isOpen() || reconnectServer());
}

// Runs the statement. On a server a failure outside a transaction may be a
// connection that went away (cable pulled, server restarted): when a probe
// says so, the connection is opened again and the statement tried once more.
bool runStatement(QSqlQuery &query, const QString &sql, const QVariantList &params)
{
    if (Engine::BindAndRun(query, sql, params))
        return true;
    if (!Engine::IsServer() || g_transactionDepth != 0)
        return false;
    {
        QSqlQuery probe(Database());
        if (probe.exec(QStringLiteral("SELECT 1")) && probe.next())
            return false; // the server answers: the statement itself failed
    }
    if (!reconnectServer())
        return false;
    const bool forwardOnly = query.isForwardOnly();
    query = QSqlQuery(Database());
    query.setForwardOnly(forwardOnly);
    return Engine::BindAndRun(query, sql, params);
}

} // namespace

QSqlQuery GetQuery(const QString &sql, const QVariantList &params)
{
    QSqlDatabase db = Database();
    QSqlQuery query(db);
    if (!readyToRun())
        return query;
    query.setForwardOnly(true);
    if (!runStatement(query, sql, params)) {
        ReportDbError(QStringLiteral("GetQuery"), query.lastError());
        query.finish();
    }
    return query;
}

bool Exists(const QString &table, const QString &field, const QVariant &value, bool ignoreCase)
{
    if (!CanConnect())
        return false;
    if (!isIdentifier(table) || !isIdentifier(field) || !Schema::IsColumn(table, field)) {
        MsgPlain(DbErrorReport(QStringLiteral("Exists"), QStringLiteral("QSqlError (StatementError)"),
                               QStringLiteral("no such column: ") + table + "." + field));
        return false;
    }
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, field);
    if (ignoreCase)
        sql += Engine::IgnoreCaseCollation();
    sql += QStringLiteral(" LIMIT 1");
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    if (!Engine::BindAndRun(query, sql, {value})) {
        ReportDbError(QStringLiteral("Exists"), query.lastError());
        return false;
    }
    return query.next();
}

QStringList GetFirstColumn(const QString &sql, const QVariantList &params)
{
    QStringList result;
    QSqlQuery query = GetQuery(sql, params);
    while (query.isActive() && query.next())
        result.append(query.value(0).toString());
    return result;
}

QVariant GetFirstValue(const QString &sql, const QVariantList &params)
{
    QSqlQuery query = GetQuery(sql, params);
    if (query.isActive() && query.next())
        return query.value(0);
    return {};
}

bool ExecSql(const QString &sql, const QVariantList &params)
{
    g_lastReadOnly = false;
    if (!readyToRun())
        return false;
    QSqlQuery query(Database());
    const QString statement = Engine::ReturningKey(sql);
    if (!runStatement(query, statement, params)) {
        ReportDbError(QStringLiteral("ExecSql"), query.lastError());
        return false;
    }
    if (statement.size() != sql.size() && query.next())
        g_lastInsertId = query.value(0).toLongLong();
    const bool changed = query.numRowsAffected() > 0;
    if (changed)
        TDataChanges::instance().notify(TDataChanges::tableWritten(sql));
    return changed;
}

bool InsertSql(const QString &sql, const QVariantList &params)
{
    return ExecSql(sql, params);
}
bool UpdateSql(const QString &sql, const QVariantList &params)
{
    return ExecSql(sql, params);
}
bool DeleteSql(const QString &sql, const QVariantList &params)
{
    return ExecSql(sql, params);
}

qint64 LastInsertId()
{
    if (Engine::IsServer())
        return g_lastInsertId;
    QSqlQuery q(Database());
    if (q.exec(QStringLiteral("SELECT last_insert_rowid()")) && q.next())
        return q.value(0).toLongLong();
    return 0;
}

bool ServerNoticesActive()
{
    return Engine::IsServer() && g_noticesActive;
}

TDatabaseState CurrentDatabaseState()
{
    TDatabaseState state;
    const QSqlDatabase db = Database();
    state.file = db.connectionName() + QLatin1Char('|') + db.databaseName();
    QSqlQuery q(db);
    // On the server a counter moved by every write of any PC (own writes too).
    const QString sql =
        Engine::IsServer() ? Schema::ServerDataVersionSql() : QStringLiteral("PRAGMA data_version");
    if (db.isOpen() && q.exec(sql) && q.next())
        state.dataVersion = q.value(0).toLongLong();
    return state;
}

TTransaction::TTransaction()
{
    QSqlDatabase db = Database();
    if (!db.isOpen())
        return;
    m_level = g_transactionDepth;
    g_lastReadOnly = false;
    if (m_level == 0)
        g_readOnlySaid = false;
    const QString sql = m_level == 0 ? Engine::BeginWrite() : QStringLiteral("SAVEPOINT sp%1").arg(m_level);
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        ReportDbError(QStringLiteral("ExecSql"), q.lastError());
        return;
    }
    m_open = true;
    ++g_transactionDepth;
}

TTransaction::~TTransaction()
{
    if (m_open)
        rollback();
}

bool TTransaction::commit()
{
    if (!m_open)
        return false;
    QSqlDatabase db = Database();
    QSqlQuery q(db);
    const QString sql = m_level == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE sp%1").arg(m_level);
    if (!q.exec(sql)) {
        ReportDbError(QStringLiteral("ExecSql"), q.lastError());
        rollback();
        return false;
    }
    m_open = false;
    --g_transactionDepth;
    return true;
}

void TTransaction::rollback()
{
    if (!m_open)
        return;
    QSqlDatabase db = Database();
    if (m_level == 0) {
        runPlain(db, QStringLiteral("ROLLBACK"));
    } else {
        runPlain(db, QStringLiteral("ROLLBACK TO sp%1").arg(m_level));
        runPlain(db, QStringLiteral("RELEASE sp%1").arg(m_level));
    }
    m_open = false;
    --g_transactionDepth;
}
