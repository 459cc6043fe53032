// tavrin-bench-pgdata --from DIR --cluster INFO_FILE --out SERVER_DIR
//
// Puts the benchmark data tavrin-bench-data made in DIR onto a PostgreSQL
// server: a fresh database on the cluster that INFO_FILE describes ("socket
// folder, port, account", as tests/pg-cluster.sh writes it), the tables,
// indexes and shipped rows made by the program itself on its first connection,
// then every row of DIR/Data/Data.db copied in with COPY, keys kept, in one
// transaction. SERVER_DIR becomes a data folder whose settings name that
// database, for tavrin-bench --data=SERVER_DIR.

#include "GenerateData.h"
#include "RawPostgres.h"
#include "RawSqlite.h"

#include "config/AppPaths.h"
#include "config/IniHelper.h"
#include "store/ADOHelper.h"
#include "store/Engine.h"
#include "store/Messages.h"
#include "store/Schema.h"
#include "store/Scramble.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// This database is dropped and made again on every run, and its name is written into SERVER_DIR's
// settings.
const QString kDatabase = QStringLiteral("tavrin_bench");

// Ends the process at once with exit code 1. A transaction still open on the server is rolled back
// by PostgreSQL when the connection drops.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "tavrin-bench-pgdata: %s\n", qPrintable(message));
    std::exit(1);
}

struct TCluster
{
    std::string socketFolder, port, user;
};

TCluster readCluster(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read the cluster's info file %1").arg(path));
    // simplified() turns every run of whitespace, newlines included, into one space. "/tmp/pg 5433
    // bench\n" gives the three words; words past the third are ignored.
    const QStringList parts = QString::fromUtf8(file.readAll()).simplified().split(QLatin1Char(' '));
    // An empty file gives a single empty word, so it fails here too.
    if (parts.size() < 3)
        fail(QStringLiteral("%1 does not say \"socket-folder port account\"").arg(path));
    return {parts[0].toStdString(), parts[1].toStdString(), parts[2].toStdString()};
}

void connect(TPgDb &pg, const TCluster &cluster, const QString &database)
{
    // libpq treats a host that starts with '/' as the folder of a Unix socket, which is how the
    // info file's first word is used.
    pg.open({{"host", cluster.socketFolder},
             {"port", cluster.port},
             {"user", cluster.user},
             {"dbname", database.toStdString()}});
}

// One value as COPY's text format writes it.
void appendValue(std::string &out, sqlite3_stmt *row, int column)
{
    // The format follows each value's own SQLite type, not the column's declared type.
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        // COPY's text format reads \N as NULL, while an empty string writes nothing between the
        // tabs.
        out += "\\N";
        return;
    case SQLITE_INTEGER: {
        // 24 bytes hold the longest int64, "-9223372036854775808", which is 20 characters.
        char buffer[24];
        out.append(buffer,
                   std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_int64(row, column)).ptr);
        return;
    }
    case SQLITE_FLOAT: {
        char buffer[32]; // the shortest text that reads back as the same double
        out.append(buffer,
                   std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(row, column)).ptr);
        return;
    }
    default:
        break;
    }
    // Text and every other type fall through to here and are written byte for byte, with escapes.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
    // Read after sqlite3_column_text, so the size is that of the text just fetched.
    const int size = sqlite3_column_bytes(row, column);
    for (int i = 0; i < size; ++i) {
        // Tab and newline separate columns and rows in COPY text, and backslash starts an escape,
        // so these bytes must be escaped. A value a<TAB>b goes out as a\tb.
        switch (text[i]) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += text[i];
        }
    }
}

// Any result other than 1 ends the program. Clearing keeps the buffer's capacity for the next
// chunk.
void putCopyData(PGconn *conn, std::string &buffer)
{
    if (PQputCopyData(conn, buffer.data(), static_cast<int>(buffer.size())) != 1)
        fail(QStringLiteral("COPY: %1").arg(QString::fromUtf8(PQerrorMessage(conn))));
    buffer.clear();
}

// Copies one table's rows; their number.
int64_t copyTable(TRawDb &lite, TPgDb &pg, const QString &table)
{
    // The SQLite table's own column names fix both the SELECT order and COPY's column list, so the
    // values line up position by position. The server table must have columns of those names.
    std::vector<std::string> columns;
    {
        TRawStmt info(lite, "SELECT name FROM pragma_table_info('" + table.toStdString() + "')");
        while (info.step())
            columns.emplace_back(info.text(0));
    }
    std::string source, target;
    for (const std::string &c : columns) {
        // The source side quotes every name. On the target side only "index", a reserved word in
        // PostgreSQL, is quoted. The rest are left unquoted, so the server folds them to lower
        // case, and DeliveryNO matches deliveryno.
        source += (source.empty() ? "" : ", ") + ("\"" + c + "\"");
        target += (target.empty() ? "" : ", ") + (c == "index" ? "\"index\"" : c);
    }
    PGconn *conn = pg.handle();
    // This is COPY's default text format: tab-separated columns, one row per line, as appendValue
    // writes them.
    const std::string copy = "COPY " + table.toStdString() + " (" + target + ") FROM STDIN";
    PGresult *start = PQexec(conn, copy.c_str());
    // PGRES_COPY_IN means the server now waits for rows. Any other status is an error.
    if (PQresultStatus(start) != PGRES_COPY_IN)
        fail(QStringLiteral("%1: %2").arg(QString::fromStdString(copy),
                                          QString::fromUtf8(PQerrorMessage(conn))));
    PQclear(start);

    // Straight through the sqlite3 API: COPY needs each value's type as well.
    const std::string select = "SELECT " + source + " FROM " + table.toStdString();
    sqlite3_stmt *row = nullptr;
    if (sqlite3_prepare_v2(lite.handle(), select.c_str(), -1, &row, nullptr) != SQLITE_OK)
        fail(QStringLiteral("%1: %2").arg(QString::fromStdString(select), sqlite3_errmsg(lite.handle())));
    std::string buffer;
    // Chunks are sent once they pass 1 MiB, so reserving 2 MiB lets the buffer take one more row
    // without reallocating.
    buffer.reserve(1 << 21);
    int64_t copied = 0;
    // This loop stops on SQLITE_DONE and on any error alike. The returned count is compared with
    // COUNT(*) in main, so a short read still fails there.
    while (sqlite3_step(row) == SQLITE_ROW) {
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            if (c)
                buffer += '\t';
            appendValue(buffer, row, c);
        }
        buffer += '\n';
        ++copied;
        // Flushing at row boundaries keeps memory bounded whatever the table's size.
        if (buffer.size() >= (1u << 20))
            putCopyData(conn, buffer);
    }
    sqlite3_finalize(row);
    if (!buffer.empty())
        putCopyData(conn, buffer);
    // A null error message ends COPY normally rather than aborting it.
    if (PQputCopyEnd(conn, nullptr) != 1)
        fail(QStringLiteral("COPY %1: %2").arg(table, QString::fromUtf8(PQerrorMessage(conn))));
    bool ok = true;
    QString error;
    // Results are read until PQgetResult returns null, which the connection needs before it takes
    // another command. The last error seen is the one reported.
    while (PGresult *result = PQgetResult(conn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            ok = false;
            error = QString::fromUtf8(PQresultErrorMessage(result));
        }
        PQclear(result);
    }
    if (!ok)
        fail(QStringLiteral("COPY %1: %2").arg(table, error));
    // COPY keeps the given keys without advancing the serial sequence. With is_called false, the
    // next value is MAX+1: keys up to 500 give 501, and an empty table gives 1. The names are
    // lower-cased as the server stores unquoted names.
    const QString key = Schema::KeyColumn(table);
    if (!key.isEmpty())
        pg.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), COALESCE(MAX(%2), 0) + 1, "
                               "false) FROM %1")
                    .arg(table.toLower(), key.toLower())
                    .toStdString());
    // This is the number of rows read from SQLite and sent, not a count taken on the server.
    return copied;
}

} // namespace

// Exits with 2 on missing options and with 1 on any failure. It also exits with 1 when the program
// showed a message, even after a full copy.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrin-bench-pgdata"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Copies the benchmark data onto a PostgreSQL cluster for tavrin-bench."));
    parser.addHelpOption();
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("Folder tavrin-bench-data filled."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption clusterInfo(
        QStringLiteral("cluster"), QStringLiteral("The cluster's info file (tests/pg-cluster.sh start)."),
        QStringLiteral("FILE"));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Data folder made to name the server database."),
                                 QStringLiteral("DIR"));
    parser.addOptions({from, clusterInfo, out});
    parser.process(app);
    // All three options are required.
    if (!parser.isSet(from) || !parser.isSet(clusterInfo) || !parser.isSet(out)) {
        std::fprintf(stderr, "usage: tavrin-bench-pgdata --from DIR --cluster INFO_FILE --out SERVER_DIR\n");
        return 2;
    }
    const QString source = QDir(parser.value(from)).absolutePath();
    const QString target = QDir(parser.value(out)).absolutePath();
    TBenchDataInfo info;
    if (!BenchData::ReadInfo(source, &info))
        fail(QStringLiteral("no benchmark data in %1: run tavrin-bench-data --out %1").arg(source));
    const TCluster cluster = readCluster(parser.value(clusterInfo));
    // Prompts are recorded from here on. Any prompt that was shown turns the exit code into 1 at
    // the end.
    TRecordingPrompts prompts; // a failure shows as text, never as a box
    InstallPromptHandler(&prompts);
    QElapsedTimer timer;
    timer.start();

    // Errors thrown by the database connections are caught below and end through fail with their
    // text.
    try {
        {
            // Connects to the "postgres" database, because a database cannot be dropped while
            // connected to it. The scope closes this connection before the new database is used.
            TPgDb admin;
            connect(admin, cluster, QStringLiteral("postgres"));
            // WITH (FORCE) ends other sessions still connected to the old database, which a plain
            // DROP would refuse.
            admin.exec("DROP DATABASE IF EXISTS " + kDatabase.toStdString() + " WITH (FORCE)");
            admin.exec("CREATE DATABASE " + kDatabase.toStdString());
        }

        // A data folder whose settings name the database, and the marker of the data in it.
        QDir(target).removeRecursively();
        // Any earlier output in the target folder has just been removed, so the settings are
        // written from scratch.
        if (!QDir().mkpath(target))
            fail(QStringLiteral("cannot make %1").arg(target));
        // The settings writes below and the later OpenDatabase use the target folder's settings
        // file.
        BenchData::UseDataFolder(target);
        const QString section = QStringLiteral("SqlServer");
        // The && chain stops at the first write that fails.
        const bool written =
            IniWriteString(section, QStringLiteral("Enabled"), QStringLiteral("1")) &&
            IniWriteString(section, QStringLiteral("DataSource"),
                           QString::fromStdString(cluster.socketFolder)) &&
            IniWriteString(section, QStringLiteral("Port"), QString::fromStdString(cluster.port)) &&
            IniWriteString(section, QStringLiteral("Database"), kDatabase) &&
            IniWriteString(section, QStringLiteral("UserID"), QString::fromStdString(cluster.user)) &&
            IniWriteString(section, QStringLiteral("Password"), EncryptString(QString(), ScrambleKey()));
        if (!written || !QFile::copy(QDir(source).filePath(QStringLiteral("bench-data.ini")),
                                     QDir(target).filePath(QStringLiteral("bench-data.ini"))))
            fail(QStringLiteral("cannot write the settings in %1").arg(target));

        // The program's own first connection makes the tables, indexes and shipped rows.
        if (!OpenDatabase())
            fail(QStringLiteral("the program cannot open the server database: %1").arg(DatabaseOpenError()));
        // Guards against settings that open a database other than the server.
        if (!Engine::IsServer())
            fail(QStringLiteral("the settings in %1 do not lead to the server").arg(AppPaths::configFile()));
        // schemaSeconds covers the drop, the create, the settings and this first open.
        CloseDatabase();
        const double schemaSeconds = timer.elapsed() / 1000.0;

        TRawDb lite(QDir(source).filePath(QStringLiteral("Data/Data.db")).toStdString(),
                    SQLITE_OPEN_READONLY);
        TPgDb pg;
        connect(pg, cluster, kDatabase);
        // The copy runs as one transaction. TRUNCATE removes the rows the program shipped, so the
        // copied keys cannot clash with them. If anything fails before COMMIT, fail exits and the
        // server rolls everything back.
        pg.exec("BEGIN");
        pg.exec("TRUNCATE " + Schema::TableNames().join(QStringLiteral(", ")).toStdString() +
                " RESTART IDENTITY");
        int64_t rows = 0;
        for (const QString &table : Schema::TableNames()) {
            const int64_t copied = copyTable(lite, pg, table);
            // Catches a copy that stopped early on a SQLite error.
            const int64_t there = lite.scalar("SELECT COUNT(*) FROM " + table.toStdString());
            if (copied != there)
                fail(QStringLiteral("%1: %2 rows copied of %3").arg(table).arg(copied).arg(there));
            rows += copied;
        }
        pg.exec("COMMIT");
        const double copySeconds = timer.elapsed() / 1000.0 - schemaSeconds;
        // VACUUM cannot run inside a transaction block, so it follows COMMIT. It refreshes the
        // planner's statistics for the copied rows.
        pg.exec("VACUUM ANALYZE");
        // Checks after COMMIT that each server table holds as many rows as Data.db does.
        for (const QString &table : Schema::TableNames()) {
            const std::string count = "SELECT COUNT(*) FROM " + table.toStdString();
            if (pg.scalar(count) != lite.scalar(count))
                fail(QStringLiteral("%1 holds another number of rows on the server").arg(table));
        }
        // All three times come from one timer by subtraction. Elapsed times of 2.0 s after the
        // schema and 12.5 s after COMMIT give a copy time of 10.5 s.
        std::printf("Server database %s in %s: schema by the program in %.1f s, %lld rows copied in %.1f s, "
                    "analysed in %.1f s.\n",
                    qPrintable(kDatabase), cluster.socketFolder.c_str(), schemaSeconds,
                    static_cast<long long>(rows), copySeconds,
                    timer.elapsed() / 1000.0 - schemaSeconds - copySeconds);
    } catch (const std::exception &e) {
        fail(QString::fromStdString(e.what()));
    }
    for (const QString &text : prompts.texts())
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    // A message shown by the program makes the run fail even though every row was copied.
    return prompts.shown.isEmpty() ? 0 : 1;
}
