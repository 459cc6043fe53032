#pragma once

// A thin layer over libpq for the raw counterparts of the benchmarks on a
// PostgreSQL server, with the same calls as RawSqlite.h so that one case body
// serves both engines. Statements are given in SQLite's words, as the program
// writes them; each distinct text is rewritten once by the program's engine
// seam (Engine::Translate, on the program's open server connection), its "?"
// numbered "$1", "$2" … as the Qt driver numbers them, and prepared once per
// connection. Values travel as text both ways and are converted here, as the
// SQLite counterparts read theirs. A result comes whole, as libpq gives it by
// default: where SQLite stops stepping after a screen, the server has sent
// every row. Failures throw std::runtime_error.

#include "store/Engine.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class TPgStmt;

class TPgDb
{
public:
    using Stmt = TPgStmt;

    TPgDb() = default;
    ~TPgDb() { close(); }
    TPgDb(const TPgDb &) = delete;
    TPgDb &operator=(const TPgDb &) = delete;

    // Keywords and values as PQconnectdbParams takes them.
    void open(const std::vector<std::pair<std::string, std::string>> &params)
    {
        close();
        std::vector<const char *> keys, values;
        for (const auto &[key, value] : params) {
            if (value.empty())
                continue;
            keys.push_back(key.c_str());
            values.push_back(value.c_str());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        m_conn = PQconnectdbParams(keys.data(), values.data(), 0);
        if (PQstatus(m_conn) != CONNECTION_OK) {
            const std::string message = m_conn ? PQerrorMessage(m_conn) : "out of memory";
            close();
            throw std::runtime_error("cannot connect to the server: " + message);
        }
        PQsetNoticeProcessor(
            m_conn, [](void *, const char *) {}, nullptr); // "… does not exist, skipping"
    }
    void close()
    {
        if (m_conn)
            PQfinish(m_conn);
        m_conn = nullptr;
        m_prepared.clear();
        m_plain.clear();
    }
    bool isOpen() const { return m_conn != nullptr; }
    PGconn *handle() const { return m_conn; }

    // Runs a statement without values; "BEGIN IMMEDIATE" becomes the seam's
    // first statement of a write transaction.
    void exec(const std::string &sql)
    {
        auto found = m_plain.find(sql);
        if (found == m_plain.end()) {
            const QString text = QString::fromStdString(sql);
            const QString server =
                text == QStringLiteral("BEGIN IMMEDIATE") ? Engine::BeginWrite() : Engine::Translate(text);
            found = m_plain.emplace(sql, server.toStdString()).first;
        }
        PGresult *result = PQexec(m_conn, found->second.c_str());
        const ExecStatusType status = PQresultStatus(result);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        const std::string message = ok ? std::string() : PQresultErrorMessage(result);
        PQclear(result);
        if (!ok)
            throw std::runtime_error(found->second + ": " + message);
    }

    // The first column of the first row as an integer (0 when there is no row).
    int64_t scalar(const std::string &sql);

    // The name of the prepared statement for a text in SQLite's words.
    const std::string &prepared(const std::string &sql)
    {
        auto found = m_prepared.find(sql);
        if (found != m_prepared.end())
            return found->second;
        const std::string server = numbered(Engine::Translate(QString::fromStdString(sql)).toStdString());
        const std::string name = "raw" + std::to_string(m_prepared.size() + 1);
        PGresult *result = PQprepare(m_conn, name.c_str(), server.c_str(), 0, nullptr);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        const std::string message = ok ? std::string() : PQresultErrorMessage(result);
        PQclear(result);
        if (!ok)
            throw std::runtime_error("prepare " + server + ": " + message);
        return m_prepared.emplace(sql, name).first->second;
    }

    // "?" outside quoted text numbered "$1", "$2" …
    static std::string numbered(const std::string &sql)
    {
        std::string out;
        out.reserve(sql.size() + 16);
        int next = 0;
        char quote = 0;
        for (const char c : sql) {
            if (quote) {
                if (c == quote)
                    quote = 0;
                out += c;
            } else if (c == '\'' || c == '"') {
                quote = c;
                out += c;
            } else if (c == '?') {
                out += '$' + std::to_string(++next);
            } else {
                out += c;
            }
        }
        return out;
    }

private:
    PGconn *m_conn = nullptr;
    std::unordered_map<std::string, std::string> m_prepared; // SQLite text → statement name
    std::unordered_map<std::string, std::string> m_plain;    // SQLite text → server text
};

class TPgStmt
{
public:
    TPgStmt(TPgDb &db, const std::string &sql) : m_conn(db.handle()), m_name(db.prepared(sql)) {}
    ~TPgStmt() { PQclear(m_result); }
    TPgStmt(const TPgStmt &) = delete;
    TPgStmt &operator=(const TPgStmt &) = delete;

    TPgStmt &bind(int i, std::string_view text)
    {
        value(i).assign(text);
        return *this;
    }
    TPgStmt &bind(int i, const char *text) { return bind(i, std::string_view(text)); }
    TPgStmt &bind(int i, double number)
    {
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
        value(i).assign(buffer, end);
        return *this;
    }
    TPgStmt &bind(int i, int64_t number)
    {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
        value(i).assign(buffer, end);
        return *this;
    }
    TPgStmt &bind(int i, int number) { return bind(i, static_cast<int64_t>(number)); }

    // Runs the statement at the first call; true while there is a row.
    bool step()
    {
        if (!m_result)
            execute();
        return ++m_row < m_rows;
    }
    void run()
    {
        execute();
        reset();
    }
    void reset()
    {
        PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
        m_rows = 0;
        for (std::string &v : m_values)
            v.clear();
    }

    std::string_view text(int column) const
    {
        return std::string_view(PQgetvalue(m_result, m_row, column),
                                static_cast<size_t>(PQgetlength(m_result, m_row, column)));
    }
    double real(int column) const
    {
        const std::string_view t = text(column);
        double number = 0;
        std::from_chars(t.data(), t.data() + t.size(), number);
        return number;
    }
    int64_t integer(int column) const
    {
        const std::string_view t = text(column);
        int64_t number = 0;
        std::from_chars(t.data(), t.data() + t.size(), number);
        return number;
    }

private:
    std::string &value(int i)
    {
        if (m_values.size() < static_cast<size_t>(i))
            m_values.resize(static_cast<size_t>(i));
        return m_values[static_cast<size_t>(i - 1)];
    }

    void execute()
    {
        PQclear(m_result);
        m_pointers.clear();
        for (const std::string &v : m_values)
            m_pointers.push_back(v.c_str());
        m_result = PQexecPrepared(m_conn, m_name.c_str(), static_cast<int>(m_pointers.size()),
                                  m_pointers.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(m_result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            throw std::runtime_error("run " + m_name + ": " + PQresultErrorMessage(m_result));
        m_rows = PQntuples(m_result);
        m_row = -1;
    }

    PGconn *m_conn;
    const std::string &m_name;
    std::vector<std::string> m_values;
    std::vector<const char *> m_pointers;
    PGresult *m_result = nullptr;
    int m_rows = 0;
    int m_row = -1;
};

inline int64_t TPgDb::scalar(const std::string &sql)
{
    TPgStmt stmt(*this, sql);
    return stmt.step() ? stmt.integer(0) : 0;
}
