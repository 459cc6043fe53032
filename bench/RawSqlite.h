/*
 * Wraps an sqlite3 connection (TRawDb) and its prepared statements (TRawStmt) so that callers
 * prepare, bind, step and read without checking return codes: every failing call throws
 * std::runtime_error carrying SQLite's message. A TRawStmt keeps the raw handle of the TRawDb it
 * was built on, so the connection must outlive each statement made from it. Parameters are
 * numbered from 1 and columns from 0, as in the C API.
 */
#pragma once

// A thin layer over the sqlite3 C API for the benchmark data generator and the
// raw counterparts of the benchmarks. Failures throw std::runtime_error.

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

class TRawStmt;

class TRawDb
{
public:
    using Stmt = TRawStmt;

    TRawDb() = default;
    // The default flags open read-write without create, so a missing file throws here instead of
    // producing an empty database.
    explicit TRawDb(const std::string &path, int flags = SQLITE_OPEN_READWRITE) { open(path, flags); }
    ~TRawDb() { close(); }
    TRawDb(const TRawDb &) = delete;
    TRawDb &operator=(const TRawDb &) = delete;

    void open(const std::string &path, int flags = SQLITE_OPEN_READWRITE)
    {
        close();
        // sqlite3_open_v2 can hand back a handle even when it fails; the message is read from that
        // handle and close() then releases it. Only a null handle has no message, hence the fixed
        // text.
        if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            close();
            throw std::runtime_error("cannot open " + path + ": " + message);
        }
        // A statement meeting a lock held by another connection on the same file, such as the
        // program's own, retries for up to 3000 ms before failing with SQLITE_BUSY, which step()
        // then throws.
        sqlite3_busy_timeout(m_db, 3000);
    }
    void close()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }

    void exec(const std::string &sql)
    {
        char *error = nullptr;
        // sqlite3_exec runs each statement in the text in turn and stops at the first error; the
        // message it allocates is freed before throwing.
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error(sql + ": " + message);
        }
    }

    // The first column of the first row as an integer (0 when there is no row).
    int64_t scalar(const std::string &sql);

private:
    sqlite3 *m_db = nullptr;
};

class TRawStmt
{
public:
    TRawStmt(TRawDb &db, const std::string &sql) : m_db(db.handle())
    {
        // Only the first statement in sql is prepared; passing the byte size spares SQLite a
        // search for the terminator.
        if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("prepare " + sql + ": " + sqlite3_errmsg(m_db));
    }
    ~TRawStmt() { sqlite3_finalize(m_stmt); }
    TRawStmt(const TRawStmt &) = delete;
    TRawStmt &operator=(const TRawStmt &) = delete;

    // Text is bound without copying: it must live until the statement has run.
    TRawStmt &bind(int i, std::string_view text)
    {
        // An index beyond the statement's parameter count makes check() throw.
        check(sqlite3_bind_text(m_stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC));
        return *this;
    }
    TRawStmt &bind(int i, const char *text) { return bind(i, std::string_view(text)); }
    TRawStmt &bind(int i, double value)
    {
        check(sqlite3_bind_double(m_stmt, i, value));
        return *this;
    }
    TRawStmt &bind(int i, int64_t value)
    {
        check(sqlite3_bind_int64(m_stmt, i, value));
        return *this;
    }
    TRawStmt &bind(int i, int value) { return bind(i, static_cast<int64_t>(value)); }

    // True while there is a row.
    bool step()
    {
        // Any code other than ROW or DONE, such as a constraint failure or a lock still busy after
        // the timeout, is thrown with the connection's message.
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("step: ") + sqlite3_errmsg(m_db));
        return false;
    }
    void run()
    {
        // run() steps once, which finishes an INSERT or DELETE, then resets so the same prepared
        // statement can be bound again, as the save and import loops do per row.
        step();
        reset();
    }
    void reset()
    {
        sqlite3_reset(m_stmt);
        // Clearing sets every parameter back to NULL, so each run must bind all its values again.
        sqlite3_clear_bindings(m_stmt);
    }

    std::string_view text(int column) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        // A NULL column gives a null pointer, returned as an empty view; the view points into
        // SQLite's buffer and holds only until the next step or reset.
        return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)))
                 : std::string_view();
    }
    double real(int column) const { return sqlite3_column_double(m_stmt, column); }
    int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            throw std::runtime_error(std::string("bind: ") + sqlite3_errmsg(m_db));
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Defined after TRawStmt because it needs that complete type.
inline int64_t TRawDb::scalar(const std::string &sql)
{
    TRawStmt stmt(*this, sql);
    return stmt.step() ? stmt.integer(0) : 0;
}
