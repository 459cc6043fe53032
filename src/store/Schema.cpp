/*
 * Defines the program's tables once, in tableDefs, and builds every schema operation from that
 * list. For SQLite files it creates and upgrades by user_version, checks whether a file or
 * attached schema holds this program's data, and copies an attached file into main. For PostgreSQL
 * it creates, examines and upgrades a server, and copies rows between any two connections. Each
 * TableDef carries the version that brought it, so creation, upgrades, checks and copies skip
 * tables newer than the data at hand. Writing steps run in one transaction, an advisory-locked one
 * on the server, and roll back on the first failure.
 */
#include "store/Schema.h"

#include "common/PasswordHash.h"
#include "config/IniHelper.h"
#include "store/DatabaseFiles.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

struct TableDef
{
    QString name;
    QString key;         // name of the auto-increment key column
    QStringList columns; // "Name TYPE ..." definitions after the key
    int since = 1;       // the schema version that brought the table
};

// Text columns accept the empty string and never hold null. Columns compared
// without letter case are declared so, which keeps every "=" and index on them
// case-insensitive for A–Z.
QString text()
{
    return QStringLiteral("TEXT NOT NULL DEFAULT ''");
}
QString nocase()
{
    return QStringLiteral("TEXT NOT NULL DEFAULT '' COLLATE NOCASE");
}
QString real()
{
    return QStringLiteral("REAL NOT NULL DEFAULT 0");
}

// Built anew on each call. The order matters: creation, checks, copies and emptying all follow it,
// and each header table comes before its line table.
QList<TableDef> tableDefs()
{
    const QString nameList = "Name " + nocase();
    const QStringList header = {
        "DeliveryNO " + nocase(),     "DeliveryDate " + text(),  "CustomerName " + nocase(),
        "CustomerRealName " + text(), "CustomerPhone " + text(), "CustomerAddress " + text(),
        "TotalMoney " + real(),       "TotalMoneyBig " + text(), "Remark " + text(),
        "CreateRealName " + nocase(), "Director " + text(),      "Storage " + text(),
        "Accounting " + text()};
    // [index] is bracketed because index is a keyword; columnName strips the brackets and
    // serverColumn turns them into double quotes for the server.
    const QStringList line = {"[index] INTEGER NOT NULL DEFAULT 0",
                              "DeliveryNO " + nocase(),
                              "Product " + nocase(),
                              "ProUnit " + text(),
                              "Price " + real(),
                              "Num " + real(),
                              "SubTotal " + real(),
                              "Remark " + text(),
                              "Money9 " + text(),
                              "Money8 " + text(),
                              "Money7 " + text(),
                              "Money6 " + text(),
                              "Money5 " + text(),
                              "Money4 " + text(),
                              "Money3 " + text(),
                              "Money2 " + text(),
                              "Money1 " + text()};
    // tb_PrintSetting has no auto key: its own id INTEGER PRIMARY KEY column gets no
    // AUTOINCREMENT, and defaultOf gives it no fallback. The bin tables carry since 2, so files of
    // version 1 gain them in Migrate.
    QList<TableDef> defs = {
        {"tb_DeliveryMain", "ID", header},
        {"tb_DeliveryDetail", "ID", line},
        {"tb_Customer",
         "id",
         {"Code " + nocase(), "CustomerName " + nocase(), "CustomerRealName " + text(),
          "CustomerPhone " + text(), "CustomerAddress " + text()}},
        {"tb_Product",
         "ID",
         {"Code " + nocase(), "Name " + nocase(), "Unit " + text(), "Price " + real(), "Remark " + text()}},
        {"tb_ProductUnit", "ID", {nameList}},
        {"tb_Remark", "ID", {nameList}},
        {"tb_Director", "ID", {nameList}},
        {"tb_Storage", "ID", {nameList}},
        {"tb_Accounting", "ID", {nameList}},
        {"tb_User",
         "ID",
         {"UserName " + nocase(), "RealName " + nocase(), "PWD " + text(), "Power " + text(),
          "Status " + text()}},
        {"tb_PrintSetting",
         "",
         {"id INTEGER PRIMARY KEY", "Logo " + text(), "QRCode " + text(), "DeliveryTitle " + text(),
          "BottomRemark " + text()}},
        // The recycle bin: deleted notes as they were stored, with who deleted
        // them and when. Lines belong to their binned header by BinID, as one
        // number may be deleted more than once.
        {"tb_DeliveryMainBin", "BinID", header + QStringList{"DeletedBy " + text(), "DeletedAt " + text()},
         2},
        {"tb_DeliveryDetailBin", "ID", QStringList{"BinID INTEGER NOT NULL DEFAULT 0"} + line, 2},
    };
    return defs;
}

// For tb_Remark this gives: CREATE TABLE tb_Remark (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name
// TEXT NOT NULL DEFAULT '' COLLATE NOCASE).
QString createStatement(const TableDef &def)
{
    QStringList parts;
    if (!def.key.isEmpty())
        parts.append(def.key + " INTEGER PRIMARY KEY AUTOINCREMENT");
    parts += def.columns;
    return "CREATE TABLE " + def.name + " (" + parts.join(", ") + ")";
}

// These are plain CREATE INDEX statements, as for a new file. Migrate adds IF NOT EXISTS to each,
// MigrateServer picks a table's own by its " ON name(" text, and serverColumn quotes [index] for
// the server. The unique index on DeliveryNO makes a repeated number fail on copying, and its name
// is what CopyRows looks for in the error.
const QStringList &indexStatements()
{
    static const QStringList statements = {
        "CREATE UNIQUE INDEX ix_DeliveryMain_NO ON tb_DeliveryMain(DeliveryNO)",
        "CREATE INDEX ix_DeliveryMain_Date ON tb_DeliveryMain(DeliveryDate)",
        // The key alone: the list counts and pages through it without reading notes.
        "CREATE INDEX ix_DeliveryMain_ID ON tb_DeliveryMain(ID)",
        "CREATE INDEX ix_DeliveryDetail_NO ON tb_DeliveryDetail(DeliveryNO, [index])",
        "CREATE INDEX ix_Customer_Name ON tb_Customer(CustomerName)",
        "CREATE INDEX ix_Customer_Code ON tb_Customer(Code)",
        "CREATE INDEX ix_Product_Name ON tb_Product(Name)",
        "CREATE INDEX ix_ProductUnit_Name ON tb_ProductUnit(Name)",
        "CREATE INDEX ix_Remark_Name ON tb_Remark(Name)",
        "CREATE INDEX ix_Director_Name ON tb_Director(Name)",
        "CREATE INDEX ix_Storage_Name ON tb_Storage(Name)",
        "CREATE INDEX ix_Accounting_Name ON tb_Accounting(Name)",
        "CREATE INDEX ix_User_Name ON tb_User(UserName)",
        "CREATE INDEX ix_DeliveryDetailBin_Bin ON tb_DeliveryDetailBin(BinID)",
    };
    return statements;
}

// Values are bound by position in list order. The reason is written only when error is given, and
// a failed prepare stops before exec.
bool run(QSqlDatabase &db, const QString &sql, const QVariantList &params, QString *error)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        if (error)
            *error = DbFiles::plainReason(q.lastError());
        return false;
    }
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        if (error)
            *error = DbFiles::plainReason(q.lastError());
        return false;
    }
    return true;
}

QString columnName(const QString &definition)
{
    // "[index] INTEGER NOT NULL DEFAULT 0" gives "index"; "Name TEXT ..." gives "Name".
    QString name = definition.section(' ', 0, 0);
    name.remove('[').remove(']');
    return name;
}

QString quoted(const QString &identifier)
{
    return '"' + identifier + '"';
}

// The value a missing entry takes on copying: none for keys.
QString defaultOf(const QString &definition)
{
    // The leading space in " TEXT" matches both text() and nocase(). REAL and INTEGER columns such
    // as Price or BinID fall through to 0.
    if (definition.contains(QStringLiteral("PRIMARY KEY")))
        return QString();
    if (definition.contains(QStringLiteral(" TEXT")))
        return QStringLiteral("''");
    return QStringLiteral("0");
}

// A plain SQL name (letters, digits, underscore); checked by hand, as this runs
// on backup threads too.
bool isIdentifier(const QString &name)
{
    if (name.isEmpty() || name[0].isDigit())
        return false;
    for (const QChar c : name)
        if (!(c == '_' || (c.unicode() < 128 && c.isLetterOrNumber())))
            return false;
    return true;
}

int userVersion(QSqlDatabase &db, bool *ok)
{
    QSqlQuery q(db);
    *ok = q.exec("PRAGMA user_version") && q.next();
    return *ok ? q.value(0).toInt() : 0;
}

} // namespace

namespace Schema {

const QStringList &TableNames()
{
    // Computed once on first use, in tableDefs order.
    static const QStringList names = [] {
        QStringList result;
        for (const TableDef &def : tableDefs())
            result.append(def.name);
        return result;
    }();
    return names;
}

QString KeyColumn(const QString &table)
{
    // Letter case is ignored. tb_PrintSetting and an unknown table both give the empty string.
    for (const TableDef &def : tableDefs())
        if (def.name.compare(table, Qt::CaseInsensitive) == 0)
            return def.key;
    return QString();
}

bool IsTable(const QString &name)
{
    return TableNames().contains(name, Qt::CaseInsensitive);
}

bool IsColumn(const QString &table, const QString &column)
{
    for (const TableDef &def : tableDefs()) {
        if (def.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // The empty-key test keeps an empty column name from counting as tb_PrintSetting's key.
        if (def.key.compare(column, Qt::CaseInsensitive) == 0 && !def.key.isEmpty())
            return true;
        for (const QString &c : def.columns)
            if (columnName(c).compare(column, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

// The && chain skips every statement after the first failure, so error keeps that first reason.
// The version is written last, and the caller owns the transaction.
bool CreateTables(QSqlDatabase &db, QString *error)
{
    bool ok = true;
    for (const TableDef &def : tableDefs())
        ok = ok && run(db, createStatement(def), {}, error);
    for (const QString &sql : indexStatements())
        ok = ok && run(db, sql, {}, error);
    return ok && run(db, QStringLiteral("PRAGMA user_version = %1").arg(CurrentVersion), {}, error);
}

bool Create(QSqlDatabase &db, QString *error)
{
    // IMMEDIATE takes the write lock at the start rather than at the first write.
    if (!run(db, "BEGIN IMMEDIATE", {}, error))
        return false;
    bool ok = CreateTables(db, error);
    ok = ok && run(db, "INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) VALUES (?, ?, ?, ?, ?)",
                   {"admin", "admin", PasswordHash::hash(QString()), "管理员", "有效"}, error);
    ok = ok && run(db, "INSERT INTO tb_PrintSetting (id) VALUES (1)", {}, error);
    if (!ok) {
        // The rollback's own failure is ignored, so error keeps the first reason.
        run(db, "ROLLBACK", {}, nullptr);
        return false;
    }
    return run(db, "COMMIT", {}, error);
}

bool Migrate(QSqlDatabase &db, QString *error)
{
    bool ok = false;
    const int version = userVersion(db, &ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("cannot read the schema version");
        return false;
    }
    // A blank file (0) or a file from a newer program is refused here without setting error.
    if (version < 1 || version > CurrentVersion)
        return false;
    if (version < CurrentVersion) {
        // The tables of later versions, made in one step with the new version.
        bool ok = run(db, "BEGIN IMMEDIATE", {}, error);
        for (const TableDef &def : tableDefs())
            if (def.since > version)
                ok = ok && run(db, createStatement(def), {}, error);
        ok = ok && run(db, QStringLiteral("PRAGMA user_version = %1").arg(CurrentVersion), {}, error);
        if (!ok || !run(db, "COMMIT", {}, error)) {
            run(db, "ROLLBACK", {}, nullptr);
            return false;
        }
    }
    // Indexes added since a file was made; a file that cannot be written keeps
    // working without them.
    for (const QString &sql : indexStatements())
        run(db, QString(sql).replace("INDEX ", "INDEX IF NOT EXISTS "), {}, nullptr);
    return true;
}

bool EnsureSearchIndex(QSqlDatabase &db, QString *error)
{
    {
        QSqlQuery present(db);
        // The line trigger is created last in the transaction below, so finding it means the index
        // was built whole.
        if (present.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'tr_Search_LineAdded'")) &&
            present.next())
            return true;
    }
    // The header's searched fields, one text, A–Z lowered as LIKE compares them.
    const QString head =
        QStringLiteral("lower(%1DeliveryNO || char(31) || %1CustomerName || char(31) || "
                       "%1CustomerRealName || char(31) || %1CustomerPhone || char(31) || %1Remark)");
    // In head, char(31) between fields keeps a text from matching across two fields unless the
    // text holds that character. %1 is empty for the first fill and NEW. inside the triggers.
    // Products holds ",id,id," keys of tb_SearchProduct: a note with lines of products 3 and 9
    // gets ",3,9,", and a note without lines gets ",," from the first UPDATE and "," from the
    // second. Afterwards the note trigger starts a row at ",", each line trigger appends "id,",
    // and a changed header rewrites Head only.
    const QStringList statements = {
        // Whatever is left of an index is built anew, whole.
        "DROP TRIGGER IF EXISTS tr_Search_NoteAdded",
        "DROP TRIGGER IF EXISTS tr_Search_NoteChanged",
        "DROP TRIGGER IF EXISTS tr_Search_NoteDeleted",
        "DROP TABLE IF EXISTS tb_DeliverySearch",
        "DROP TABLE IF EXISTS tb_SearchProduct",
        "CREATE TABLE tb_SearchProduct (ID INTEGER PRIMARY KEY, Name TEXT NOT NULL UNIQUE)",
        "CREATE TABLE tb_DeliverySearch (ID INTEGER PRIMARY KEY, Head TEXT NOT NULL DEFAULT '', "
        "Products TEXT NOT NULL DEFAULT ',')",
        "INSERT OR IGNORE INTO tb_SearchProduct (Name) SELECT DISTINCT Product FROM tb_DeliveryDetail",
        "INSERT INTO tb_DeliverySearch (ID, Head) SELECT ID, " + head.arg(QString()) +
            " FROM tb_DeliveryMain",
        "UPDATE tb_DeliverySearch SET Products = ',' || COALESCE((SELECT group_concat(p.ID, ',') FROM "
        "tb_DeliveryMain m JOIN tb_DeliveryDetail d ON d.DeliveryNO = m.DeliveryNO JOIN tb_SearchProduct p "
        "ON "
        "p.Name = d.Product WHERE m.ID = tb_DeliverySearch.ID), '') || ',' WHERE Products = ','",
        "UPDATE tb_DeliverySearch SET Products = ',' WHERE Products = ',,'",
        "CREATE TRIGGER tr_Search_NoteAdded AFTER INSERT ON tb_DeliveryMain BEGIN "
        "INSERT OR REPLACE INTO tb_DeliverySearch (ID, Head, Products) VALUES (NEW.ID, " +
            head.arg(QStringLiteral("NEW.")) + ", ','); END",
        "CREATE TRIGGER tr_Search_NoteChanged AFTER UPDATE ON tb_DeliveryMain BEGIN "
        "UPDATE tb_DeliverySearch SET Head = " +
            head.arg(QStringLiteral("NEW.")) + " WHERE ID = NEW.ID; END",
        "CREATE TRIGGER tr_Search_NoteDeleted AFTER DELETE ON tb_DeliveryMain BEGIN "
        "DELETE FROM tb_DeliverySearch WHERE ID = OLD.ID; END",
        // A line names its product to the note it belongs to (stored after the note).
        "CREATE TRIGGER tr_Search_LineAdded AFTER INSERT ON tb_DeliveryDetail BEGIN "
        "INSERT OR IGNORE INTO tb_SearchProduct (Name) VALUES (NEW.Product); "
        "UPDATE tb_DeliverySearch SET Products = Products || (SELECT ID FROM tb_SearchProduct WHERE Name = "
        "NEW.Product) || ',' WHERE ID = (SELECT ID FROM tb_DeliveryMain WHERE DeliveryNO = NEW.DeliveryNO); "
        "END",
    };
    // One transaction, so the marking trigger exists only beside a complete index, and any failure
    // returns to the state before.
    if (!run(db, "BEGIN IMMEDIATE", {}, error))
        return false;
    for (const QString &sql : statements)
        if (!run(db, sql, {}, error)) {
            run(db, "ROLLBACK", {}, nullptr);
            return false;
        }
    return run(db, "COMMIT", {}, error);
}

bool LooksLikeProgramDatabase(QSqlDatabase &db, QString *why, const QString &schema)
{
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    // Refused before any statement, since schema goes into the statement text.
    if (!isIdentifier(schema))
        return fail(QStringLiteral("不是数据库文件，或文件已损坏"));
    QSqlQuery version(db);
    if (!version.exec("PRAGMA " + schema + ".user_version") || !version.next())
        return fail(DbFiles::plainReason(version.lastError()));
    const int v = version.value(0).toInt();
    // 0 is tested before < 1, so a file without this program's data gets its own reason; only
    // negative versions reach the last test.
    if (v == 0)
        return fail(QStringLiteral("文件中没有本程序的数据"));
    if (v > CurrentVersion)
        return fail(QStringLiteral("由更新版本的程序创建"));
    if (v < 1)
        return fail(QStringLiteral("数据库版本不受支持"));

    QSqlQuery q(db);
    if (!q.exec("SELECT name FROM " + schema + ".sqlite_master WHERE type = 'table'"))
        return fail(DbFiles::plainReason(q.lastError()));
    QStringList present;
    // Names are lowered on both sides, so a table made as TB_REMARK still counts.
    while (q.next())
        present.append(q.value(0).toString().toLower());
    // Only tables the file's version should have are checked, and only their columns after the
    // key; extra tables and columns are allowed.
    for (const TableDef &def : tableDefs()) {
        if (def.since > v)
            continue;
        if (!present.contains(def.name.toLower()))
            return fail(QStringLiteral("缺少数据表 ") + def.name);
        QSqlQuery columns(db);
        if (!columns.exec("PRAGMA " + schema + ".table_info(" + def.name + ")"))
            return fail(QStringLiteral("缺少数据表 ") + def.name);
        QStringList have;
        while (columns.next())
            have.append(columns.value(1).toString().toLower());
        for (const QString &c : def.columns)
            if (!have.contains(columnName(c).toLower()))
                return fail(QStringLiteral("数据表 %1 缺少字段 %2").arg(def.name, columnName(c)));
    }
    return true;
}

bool IsBlankDatabase(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Blank means no schema objects and both header numbers zero; a failed query counts as not
    // blank.
    if (!q.exec(
            "SELECT (SELECT COUNT(*) FROM sqlite_master), (SELECT user_version FROM pragma_user_version), "
            "(SELECT application_id FROM pragma_application_id)") ||
        !q.next())
        return false;
    return q.value(0).toLongLong() == 0 && q.value(1).toLongLong() == 0 && q.value(2).toLongLong() == 0;
}

// Copies every table of the attached schema from into main, keys included. Main's tables must
// start empty, because the check after each copy compares main's whole row count with the
// source's. NULLs in the source become the column's default, since each target column is NOT NULL:
// a NULL Price arrives as 0.
bool CopyTables(QSqlDatabase &db, const QString &from, QString *why)
{
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!isIdentifier(from))
        return fail(QStringLiteral("不是数据库文件，或文件已损坏"));
    QSqlQuery version(db);
    if (!version.exec("PRAGMA " + from + ".user_version") || !version.next())
        return fail(DbFiles::plainReason(version.lastError()));
    const int theirVersion = version.value(0).toInt();
    for (const TableDef &def : tableDefs()) {
        if (def.since > theirVersion)
            continue; // a file of an older version has no such table yet
        QStringList targets;
        QStringList sources;
        if (!def.key.isEmpty()) {
            targets << quoted(def.key);
            sources << quoted(def.key);
        }
        for (const QString &c : def.columns) {
            const QString name = quoted(columnName(c));
            const QString fallback = defaultOf(c);
            targets << name;
            // Key columns are copied as they are; others become, for example, COALESCE("Price", 0)
            // or COALESCE("Remark", '').
            sources << (fallback.isEmpty() ? name : "COALESCE(" + name + ", " + fallback + ")");
        }
        const QString table = from + "." + def.name;
        QSqlQuery copy(db);
        if (!copy.exec("INSERT INTO main." + def.name + " (" + targets.join(", ") + ") SELECT " +
                       sources.join(", ") + " FROM " + table)) {
            const QString text = copy.lastError().databaseText();
            // SQLite names a failed unique check as table.column, so this text marks a repeated
            // note number. The lookup groups without letter case, as the target column does, so
            // A001 and a001 count as one number.
            if (text.contains(QStringLiteral("tb_DeliveryMain.DeliveryNO"))) {
                QSqlQuery twice(db);
                QString number;
                if (twice.exec("SELECT DeliveryNO FROM " + table +
                               " GROUP BY DeliveryNO COLLATE NOCASE HAVING COUNT(*) > 1 LIMIT 1") &&
                    twice.next())
                    number = twice.value(0).toString();
                return fail(QStringLiteral("送货单号 %1 出现了不止一次").arg(number));
            }
            return fail(QStringLiteral("无法复制数据表 %1：%2")
                            .arg(def.name, DbFiles::plainReason(copy.lastError())));
        }
        QSqlQuery count(db);
        if (!count.exec("SELECT (SELECT COUNT(*) FROM main." + def.name + "), (SELECT COUNT(*) FROM " +
                        table + ")") ||
            !count.next())
            return fail(DbFiles::plainReason(count.lastError()));
        if (count.value(0).toLongLong() != count.value(1).toLongLong())
            return fail(QStringLiteral("数据表 %1 的行数不符（%2 / %3）")
                            .arg(def.name)
                            .arg(count.value(0).toLongLong())
                            .arg(count.value(1).toLongLong()));
    }

    // Keys once given are not given again: the counters come along.
    QSqlQuery has(db);
    // A source without sqlite_sequence has no counters to bring, and this step is skipped.
    if (has.exec("SELECT 1 FROM " + from + ".sqlite_master WHERE name = 'sqlite_sequence'") && has.next()) {
        for (const TableDef &def : tableDefs()) {
            if (def.key.isEmpty())
                continue;
            // The source's counter for the table, with the name matched without case; NULL when it
            // has none.
            const QString theirs = "(SELECT MAX(CAST(seq AS INTEGER)) FROM " + from +
                                   ".sqlite_sequence WHERE name = ? COLLATE NOCASE)";
            QString error;
            // The update keeps the larger of the two counters (main 5 and source 12 give 12). The
            // insert adds a row only when main has none and the source's counter is above 0. The
            // bound names fill the ? marks in text order: two for the update and four for the
            // insert, as theirs appears twice.
            if (!run(db,
                     "UPDATE main.sqlite_sequence SET seq = MAX(seq, COALESCE(" + theirs +
                         ", 0)) WHERE name = ?",
                     {def.name, def.name}, &error) ||
                !run(db,
                     "INSERT INTO main.sqlite_sequence (name, seq) SELECT ?, " + theirs + " WHERE " + theirs +
                         " > 0 AND NOT EXISTS "
                         "(SELECT 1 FROM main.sqlite_sequence WHERE name = ?)",
                     {def.name, def.name, def.name, def.name}, &error))
                return fail(error);
        }
    }
    return true;
}

// Checks a file on disk without changing it: it opens the file read-only, runs integrity_check
// (whose first row is "ok" for a sound file), then runs the schema checks.
bool IsProgramDatabaseFile(const QString &path, QString *why)
{
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(QStringLiteral("文件不存在"));
    // An empty file would open as a blank SQLite database, so it is refused by size first.
    if (info.size() == 0)
        return fail(QStringLiteral("文件是空的"));
    DbFiles::TScopedConnection connection(path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!connection.isOpen())
        return fail(DbFiles::plainReason(connection.db().lastError()));
    {
        QSqlQuery q(connection.db());
        if (!q.exec("PRAGMA integrity_check") || !q.next())
            return fail(DbFiles::plainReason(q.lastError()));
        if (q.value(0).toString() != "ok")
            return fail(QStringLiteral("文件已损坏"));
    }
    return LooksLikeProgramDatabase(connection.db(), why);
}

} // namespace Schema

// ---- the server -------------------------------------------------------------

namespace {

// tb_Setting is not among tableDefs, so TableNames, EmptyTables and CopyRows leave it alone. Only
// CreateOnServer makes it, and it holds the schema version and the shared settings.
const QString kSettings = QStringLiteral("tb_Setting");
const QString kVersionKey = QStringLiteral("SchemaVersion");

bool isServer(const QSqlDatabase &db)
{
    // Any other driver is treated as SQLite.
    return db.driverName() == QStringLiteral("QPSQL");
}

// A column definition as the server takes it.
QString serverColumn(QString definition)
{
    // "Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE" becomes "Name CITEXT NOT NULL DEFAULT ''",
    // while plain text() columns stay TEXT. It also runs over index statements, where it only
    // quotes [index].
    definition.replace(QStringLiteral("TEXT NOT NULL DEFAULT '' COLLATE NOCASE"),
                       QStringLiteral("CITEXT NOT NULL DEFAULT ''"));
    definition.replace(QStringLiteral("REAL NOT NULL"), QStringLiteral("DOUBLE PRECISION NOT NULL"));
    definition.replace(QStringLiteral("[index]"), QStringLiteral("\"index\""));
    return definition;
}

QString columnFor(const QSqlDatabase &db, const QString &name)
{
    // Only the column index needs quoting: bracketed for SQLite, double-quoted for the server.
    return name == QStringLiteral("index")
               ? (isServer(db) ? QStringLiteral("\"index\"") : QStringLiteral("[index]"))
               : name;
}

bool plain(QSqlDatabase &db, const QString &sql, QString *why)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    // Prefers the server's own message and falls back to the driver's.
    if (why)
        *why = q.lastError().databaseText().isEmpty() ? q.lastError().driverText()
                                                      : q.lastError().databaseText();
    return false;
}

bool createServerTable(QSqlDatabase &db, const TableDef &def, QString *why)
{
    QStringList parts;
    // BIGSERIAL gives the key its sequence; tb_PrintSetting's id column passes through as INTEGER
    // PRIMARY KEY.
    if (!def.key.isEmpty())
        parts.append(def.key + QStringLiteral(" BIGSERIAL PRIMARY KEY"));
    for (const QString &c : def.columns)
        parts.append(serverColumn(c));
    return plain(db, "CREATE TABLE " + def.name + " (" + parts.join(", ") + ")", why);
}

// Every write moves the server's write counter, so a PC that keeps rows in
// memory knows when another PC changed them.
// Run after each writing statement on every table: moves the change counter and
// tells the PCs that listen which table was written (delivered at commit).
QString changeFunctionSql()
{
    // CREATE OR REPLACE lets EnsureServerNotices rewrite an older body in place. The function
    // needs the sequence to exist when it runs, and it returns NULL, as an AFTER statement trigger
    // may.
    return QStringLiteral(
               "CREATE OR REPLACE FUNCTION tavrin_data_changed() RETURNS trigger LANGUAGE plpgsql AS "
               "$$ BEGIN PERFORM nextval('tavrin_data_version'); "
               "PERFORM pg_notify('%1', TG_TABLE_NAME); RETURN NULL; END $$")
        .arg(Schema::ServerNoticeChannel());
}

bool createServerTrigger(QSqlDatabase &db, const TableDef &def, QString *why)
{
    // One statement-level trigger per table, also on TRUNCATE, so EmptyTables on a server moves
    // the counter and sends a notice too.
    return plain(db,
                 "CREATE TRIGGER tavrin_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON " + def.name +
                     " FOR EACH STATEMENT EXECUTE FUNCTION tavrin_data_changed()",
                 why);
}

// A transaction that holds the lock on building the tables: PCs that build or
// upgrade at the same moment go one after the other.
bool beginBuilding(QSqlDatabase &db, QString *why)
{
    if (!plain(db, QStringLiteral("BEGIN"), why))
        return false;
    // The advisory lock is released by the COMMIT or ROLLBACK that ends the transaction; every PC
    // locks the same fixed key.
    if (plain(db, QStringLiteral("SELECT pg_advisory_xact_lock(20170513)"), why))
        return true;
    // Leaves no open transaction when the lock cannot be taken.
    plain(db, QStringLiteral("ROLLBACK"), nullptr);
    return false;
}

int serverVersion(QSqlDatabase &db)
{
    QSqlQuery version(db);
    // Any failure, a missing tb_Setting included, gives 0.
    if (!version.prepare(QStringLiteral("SELECT Value FROM tb_Setting WHERE Name = ?")))
        return 0;
    version.addBindValue(kVersionKey);
    return version.exec() && version.next() ? version.value(0).toInt() : 0;
}

QStringList serverTables(QSqlDatabase &db, bool *ok)
{
    QSqlQuery q(db);
    *ok = q.exec(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                "WHERE table_schema = current_schema()"));
    // Lower case, to compare with lowered definitions; ok false leaves the list empty.
    QStringList names;
    while (*ok && q.next())
        names.append(q.value(0).toString().toLower());
    return names;
}

} // namespace

namespace Schema {

QString SharedSettingsTable()
{
    return kSettings;
}

QString ServerDataVersionSql()
{
    // The sequence moves on every write through the triggers, so a change in this value means some
    // table changed.
    return QStringLiteral("SELECT last_value FROM tavrin_data_version");
}

TServerContent ExamineServer(QSqlDatabase &db, QString *why)
{
    auto foreign = [why](const QString &reason) {
        if (why)
            *why = reason;
        return TServerContent::Foreign;
    };
    bool ok = false;
    // Empty only when the current schema has no tables at all. Any other mix that lacks the
    // version 1 tables or tb_Setting is Foreign.
    const QStringList present = serverTables(db, &ok);
    if (!ok)
        return foreign(QStringLiteral("无法读取数据表的清单"));
    if (present.isEmpty())
        return TServerContent::Empty;
    for (const TableDef &def : tableDefs())
        if (def.since == 1 && !present.contains(def.name.toLower()))
            return foreign(QStringLiteral("其中已有其他数据表，缺少数据表 ") + def.name);
    if (!present.contains(kSettings.toLower()))
        return foreign(QStringLiteral("其中已有其他数据表，缺少数据表 ") + kSettings);
    QSqlQuery version(db);
    if (!version.prepare(QStringLiteral("SELECT Value FROM tb_Setting WHERE Name = ?")))
        return foreign(QStringLiteral("无法读取数据库版本"));
    version.addBindValue(kVersionKey);
    if (!version.exec() || !version.next())
        return foreign(QStringLiteral("没有数据库版本"));
    const int v = version.value(0).toInt();
    if (v > CurrentVersion)
        return foreign(QStringLiteral("由更新版本的程序创建，请使用新版程序"));
    if (v < 1)
        return foreign(QStringLiteral("数据库版本不受支持"));
    // A later table absent from the server gives no column rows, so it is reported by its first
    // missing field.
    for (const TableDef &def : tableDefs()) {
        if (def.since > v)
            continue;
        QSqlQuery columns(db);
        columns.prepare(QStringLiteral("SELECT lower(column_name) FROM information_schema.columns "
                                       "WHERE table_schema = current_schema() AND table_name = ?"));
        columns.addBindValue(def.name.toLower());
        if (!columns.exec())
            return foreign(QStringLiteral("缺少数据表 ") + def.name);
        QStringList have;
        while (columns.next())
            have.append(columns.value(0).toString());
        for (const QString &c : def.columns)
            if (!have.contains(columnName(c).toLower()))
                return foreign(QStringLiteral("数据表 %1 缺少字段 %2").arg(def.name, columnName(c)));
    }
    return TServerContent::Ours;
}

bool CreateOnServer(QSqlDatabase &db, QString *why)
{
    // One PC builds; another that came at the same moment waits here and then
    // finds the tables made.
    if (!beginBuilding(db, why))
        return false;
    // Every failure after the lock rolls back, which also releases the lock.
    auto fail = [&db] {
        plain(db, QStringLiteral("ROLLBACK"), nullptr);
        return false;
    };
    // Examined again under the lock: if another PC built the tables meanwhile, the result is Ours
    // and this one only commits.
    switch (ExamineServer(db, why)) {
    case TServerContent::Ours:
        return plain(db, QStringLiteral("COMMIT"), why);
    case TServerContent::Foreign:
        return fail();
    case TServerContent::Empty:
        break;
    }
    QString error;
    // CITEXT columns need the citext extension, so it comes before any table.
    if (!plain(db, QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"), &error)) {
        if (why)
            *why = QStringLiteral("无法启用 citext 扩展（数据库的所有者才能启用）：") + error;
        return fail();
    }
    for (const TableDef &def : tableDefs())
        if (!createServerTable(db, def, why))
            return fail();
    for (const QString &sql : indexStatements())
        if (!plain(db, serverColumn(sql), why))
            return fail();
    // The order matters: the sequence comes before the function that moves it, and the function
    // before the triggers that call it.
    const QStringList rest = {
        "CREATE TABLE tb_Setting (Name TEXT PRIMARY KEY, Value TEXT NOT NULL DEFAULT '')",
        // Every write moves the counter, so a PC that keeps rows in memory knows
        // when another PC changed them.
        "CREATE SEQUENCE tavrin_data_version",
        changeFunctionSql(),
    };
    for (const QString &sql : rest)
        if (!plain(db, sql, why))
            return fail();
    for (const TableDef &def : tableDefs())
        if (!createServerTrigger(db, def, why))
            return fail();
    const QString main = QStringLiteral("Main");
    // The shared settings start from this PC's INI values under Main, with the defaults shown
    // where a key is absent.
    const QList<QPair<QString, QString>> settings = {
        {kVersionKey, QString::number(CurrentVersion)},
        {"DeliveryNOPreCustom", IniReadString(main, "DeliveryNOPreCustom", QString())},
        {"DeliveryNOPreDate", IniReadString(main, "DeliveryNOPreDate", QStringLiteral("0"))},
        {"DeliveryNOBeginNum", IniReadString(main, "DeliveryNOBeginNum", QStringLiteral("0000001"))},
    };
    for (const auto &[name, value] : settings)
        if (!run(db, "INSERT INTO tb_Setting (Name, Value) VALUES (?, ?)", {name, value}, why))
            return fail();
    // Seed rows are written after the triggers exist, so they already move the counter.
    if (!run(db, "INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) VALUES (?, ?, ?, ?, ?)",
             {"admin", "admin", PasswordHash::hash(QString()), "管理员", "有效"}, why) ||
        !run(db, "INSERT INTO tb_PrintSetting (id) VALUES (1)", {}, why))
        return fail();
    // A failed COMMIT still runs the rollback and returns false.
    return plain(db, QStringLiteral("COMMIT"), why) || fail();
}

QString ServerNoticeChannel()
{
    return QStringLiteral("tavrin_changes");
}

QString CanonicalTableName(const QString &name)
{
    // Notices carry the table name as the server folds it, for example tb_deliverymain, which this
    // turns back into tb_DeliveryMain. tb_Setting and unknown names give the empty string.
    for (const QString &table : TableNames())
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    return QString();
}

bool EnsureServerNotices(QSqlDatabase &db)
{
    QSqlQuery source(db);
    // No function, or one that cannot be read, gives false.
    if (!source.exec(QStringLiteral("SELECT prosrc FROM pg_proc WHERE proname = 'tavrin_data_changed'")) ||
        !source.next())
        return false;
    if (source.value(0).toString().contains(QStringLiteral("pg_notify")))
        return true;
    // Servers made before the notices: the first PC that may replaces the function.
    if (!beginBuilding(db, nullptr))
        return false;
    // Replacing twice does no harm when two PCs get here in turn, as both write the same body.
    if (plain(db, changeFunctionSql(), nullptr) && plain(db, QStringLiteral("COMMIT"), nullptr))
        return true;
    plain(db, QStringLiteral("ROLLBACK"), nullptr);
    return false;
}

bool MigrateServer(QSqlDatabase &db, QString *why)
{
    // Checked first without the lock, so an up-to-date server costs only one read.
    if (serverVersion(db) >= CurrentVersion)
        return true;
    // The first PC of the new version upgrades; the others wait and find it done.
    if (!beginBuilding(db, why))
        return false;
    auto fail = [&db] {
        plain(db, QStringLiteral("ROLLBACK"), nullptr);
        return false;
    };
    // Read again under the lock, as another PC may have upgraded while this one waited.
    const int version = serverVersion(db);
    if (version >= CurrentVersion)
        return plain(db, QStringLiteral("COMMIT"), why) || fail();
    for (const TableDef &def : tableDefs()) {
        if (def.since <= version)
            continue;
        if (!createServerTable(db, def, why) || !createServerTrigger(db, def, why))
            return fail();
        // The trailing ( keeps " ON tb_DeliveryMain(" from matching tb_DeliveryMainBin; for the
        // bin tables this adds only ix_DeliveryDetailBin_Bin.
        for (const QString &sql : indexStatements())
            if (sql.contains(" ON " + def.name + "(") && !plain(db, serverColumn(sql), why))
                return fail();
    }
    // The version row is written in the same transaction as the tables, so a failure leaves both
    // as they were.
    if (!run(db, "UPDATE tb_Setting SET Value = ? WHERE Name = ?",
             {QString::number(CurrentVersion), kVersionKey}, why))
        return fail();
    return plain(db, QStringLiteral("COMMIT"), why) || fail();
}

bool EmptyTables(QSqlDatabase &db, QString *why)
{
    // One TRUNCATE over all tables; RESTART IDENTITY sets every key sequence back to its start.
    if (isServer(db))
        return plain(db, "TRUNCATE " + TableNames().join(", ") + " RESTART IDENTITY", why);
    // On SQLite this goes table by table without a transaction of its own. The first failure stops
    // it, and sqlite_sequence keeps its counters.
    for (const QString &table : TableNames())
        if (!plain(db, "DELETE FROM " + table, why))
            return false;
    return true;
}

// Copies rows between any two connections, SQLite or server on either side, in tableDefs order.
// The target's tables must start empty, because the count check compares the whole target table
// with the rows written here.
bool CopyRows(QSqlDatabase &from, QSqlDatabase &to, QString *why)
{
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    // A version 1 table is always read, and a read error on it fails the copy; later tables are
    // skipped when absent.
    const QStringList present = from.tables();
    for (const TableDef &def : tableDefs()) {
        // A backup of an older version has no table of a later one.
        if (def.since > 1 && !present.contains(def.name, Qt::CaseInsensitive))
            continue;
        QStringList names;
        if (!def.key.isEmpty())
            names << def.key;
        for (const QString &c : def.columns)
            names << columnName(c);
        QStringList source, target;
        for (const QString &n : names) {
            source << columnFor(from, n);
            target << columnFor(to, n);
        }
        QSqlQuery read(from);
        // Forward-only, so rows are read as they come rather than kept for going back.
        read.setForwardOnly(true);
        if (!read.exec("SELECT " + source.join(", ") + " FROM " + def.name))
            return fail(QStringLiteral("无法读取数据表 %1：%2")
                            .arg(def.name, DbFiles::plainReason(read.lastError())));
        QSqlQuery write(to);
        if (!write.prepare("INSERT INTO " + def.name + " (" + target.join(", ") + ") VALUES (" +
                           QStringList(names.size(), QStringLiteral("?")).join(", ") + ")"))
            return fail(DbFiles::plainReason(write.lastError()));
        qint64 copied = 0;
        while (read.next()) {
            // The source and target lists have the same order, so value i binds to placeholder i.
            for (int i = 0; i < names.size(); ++i)
                write.bindValue(i, read.value(i));
            if (!write.exec()) {
                const QString text = write.lastError().databaseText();
                // Column 1 is DeliveryNO, the first column after the key ID.
                if (def.name == QStringLiteral("tb_DeliveryMain") &&
                    (text.contains(QStringLiteral("ix_DeliveryMain_NO"), Qt::CaseInsensitive) ||
                     text.contains(QStringLiteral("DeliveryNO"), Qt::CaseInsensitive)))
                    return fail(QStringLiteral("送货单号 %1 出现了不止一次").arg(read.value(1).toString()));
                return fail(QStringLiteral("无法复制数据表 %1：%2")
                                .arg(def.name, DbFiles::plainReason(write.lastError())));
            }
            ++copied;
        }
        // A read that stops on an error ends next() just as the end of rows does, so the error is
        // checked here.
        if (read.lastError().isValid())
            return fail(QStringLiteral("无法读取数据表 %1：%2")
                            .arg(def.name, DbFiles::plainReason(read.lastError())));
        QSqlQuery count(to);
        if (!count.exec("SELECT COUNT(*) FROM " + def.name) || !count.next())
            return fail(DbFiles::plainReason(count.lastError()));
        if (count.value(0).toLongLong() != copied)
            return fail(QStringLiteral("数据表 %1 的行数不符（%2 / %3）")
                            .arg(def.name)
                            .arg(count.value(0).toLongLong())
                            .arg(copied));
        // Points the key sequence past the copied keys: a largest ID of 41 gives 42 on the next
        // insert, and an empty table gives 1. Names are lowered because the server stores unquoted
        // names in lower case.
        if (isServer(to) && !def.key.isEmpty() &&
            !plain(
                to,
                QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), COALESCE(MAX(%2), 0) + 1, "
                               "false) FROM %1")
                    .arg(def.name.toLower(), def.key.toLower()),
                why))
            return false;
    }
    return true;
}

} // namespace Schema
