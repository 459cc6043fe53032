/*
 * Runs a sheet import row by row. The constructor maps the workbook's columns with
 * ImportColumns::Map, and a refused map leaves the job with no rows. runBatch reads up to maxRows
 * rows inside one outer transaction; it checks each row for a repeated name or a bad price,
 * inserts it under its own savepoint and counts it as stored, repeat or failed. A
 * TReasonCollector, installed as the prompt handler for the batch, turns what the store would show
 * in a box into the row's failure reason. Code holders come from a cache that is read on first use
 * and grows with each stored row.
 */
#include "import/ImportJob.h"

#include "basedata/CustomerStore.h"
#include "basedata/ProductStore.h"
#include "import/ImportColumns.h"
#include "store/ADOHelper.h"
#include "store/Messages.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// While a batch runs, what the store would show in a box is kept as the
// reason of the row that caused it. The previous handler returns afterwards;
// the batch never waits for the user, so nothing else can show a box meanwhile.
class TReasonCollector : public TPromptHandler
{
public:
    // Installs itself on construction and puts the previous handler back on destruction, so it
    // covers exactly one runBatch call.
    TReasonCollector() : m_previous(&Prompts()) { InstallPromptHandler(this); }
    ~TReasonCollector() override { InstallPromptHandler(m_previous); }
    TReasonCollector(const TReasonCollector &) = delete;
    TReasonCollector &operator=(const TReasonCollector &) = delete;

    bool message(TMsgKind, const QString &, const QString &text) override
    {
        // Each message replaces the one before and is answered with false, without showing
        // anything.
        m_last = text;
        return false;
    }
    // File dialogs return empty names without showing a dialog.
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(const QString &, const QString &) override { return {}; }

    void clear() { m_last.clear(); }

    // The last report in one line: the database's own words where there are
    // some, else what the store said.
    QString reason() const
    {
        // A read-only file is said once per batch; the rows after it fail alike.
        if (m_last.isEmpty() && LastWriteWasReadOnly())
            return ReadOnlyWriteText();
        // With no report recorded, the reason depends on whether the database can be reached.
        if (m_last.isEmpty())
            return CanConnect() ? QStringLiteral("未能保存") : QStringLiteral("无法连接数据库");
        // Only the text after the marker is kept, with line breaks turned into blanks. For
        // example, "保存失败 异常信息：X\r\nY" becomes "X  Y".
        const QString marker = QStringLiteral("异常信息：");
        const qsizetype at = m_last.indexOf(marker);
        QString text = at < 0 ? m_last : m_last.mid(at + marker.size());
        return text.replace('\r', ' ').replace('\n', ' ').trimmed();
    }

private:
    TPromptHandler *m_previous;
    QString m_last;
};

enum class TOutcome { Stored, Repeat, Failed };

} // namespace

TImportJob::TImportJob(TImportKind kind, std::unique_ptr<TWorkbook> book)
    : m_kind(kind), m_book(std::move(book)), m_lastRow(m_book ? m_book->rowCount() : 0)
{
    if (m_book)
        m_map = ImportColumns::Map(kind, *m_book, &m_refusal);
    // A refused map sets the last row to 0, so atEnd is true at once and rowCount is 0.
    if (!m_map)
        m_lastRow = 0;
    // Set after m_map because firstRow depends on it: 1 for a sheet whose row 1 is data, 2
    // otherwise.
    m_next = firstRow();
}

TImportJob::~TImportJob() = default;

int TImportJob::firstRow() const
{
    return m_map ? m_map->firstDataRow : 2;
}

QString TImportJob::columnsText() const
{
    return m_map ? ImportColumns::Describe(m_kind, *m_map) : QString();
}

int TImportJob::rowCount() const
{
    // For example, a titled sheet whose row count is 101 gives 101 - 2 + 1 = 100 rows; qMax keeps
    // the count at 0 when the last row comes before the first.
    return qMax(0, m_lastRow - firstRow() + 1);
}

namespace {

QString codeKey(const QString &code)
{
    // Codes compare trimmed and case-folded, so " A1" and "a1" are the same code.
    return code.trimmed().toCaseFolded();
}

} // namespace

// Who has the code already: the codes on file are read once, then each stored
// row adds its own.
std::optional<QString> TImportJob::codeHolder(const QString &code)
{
    // The cache is filled on the first call only. Rows come in id order and later duplicates are
    // skipped, so for a code that several rows share, the lowest id's holder is kept.
    if (!m_codes) {
        m_codes.emplace();
        const QString sql = m_kind == TImportKind::Customers
                                ? QStringLiteral("SELECT Code, CustomerName FROM tb_Customer ORDER BY id")
                                : QStringLiteral("SELECT Code, Name FROM tb_Product ORDER BY ID");
        QSqlQuery q = GetQuery(sql);
        while (q.next()) {
            const QString key = codeKey(q.value(0).toString());
            if (!key.isEmpty() && !m_codes->contains(key))
                m_codes->insert(key, q.value(1).toString());
        }
    }
    const auto found = m_codes->constFind(codeKey(code));
    return found == m_codes->cend() ? std::nullopt : std::optional<QString>(*found);
}

void TImportJob::runBatch(int maxRows)
{
    // Returns before installing the collector or opening a transaction when no rows are left.
    if (atEnd())
        return;
    TReasonCollector collector;
    TTransaction batch;
    QList<int> stored;
    for (int n = 0; n < maxRows && !atEnd(); ++n, ++m_next) {
        const int row = m_next;
        QStringList t;
        // A field with no column (0) reads as empty, so t has one entry per template title.
        for (const int c : m_map->columns)
            t << (c > 0 ? m_book->cellText(row, c) : QString());
        collector.clear();
        // The holder is looked up before the row is stored, so a row is never its own holder; an
        // empty code has no holder.
        const std::optional<QString> holder = codeKey(t[0]).isEmpty() ? std::nullopt : codeHolder(t[0]);

        TOutcome outcome = TOutcome::Failed;
        QString reason;
        if (m_kind == TImportKind::Customers) {
            // The name is checked against the database, which is how a name stored higher up in
            // the sheet also counts as a repeat.
            if (CustomerExists(t[1])) {
                outcome = TOutcome::Repeat;
            } else {
                // The row's savepoint: the row counts as stored only when both the insert and this
                // commit succeed; otherwise the collector's last report becomes the reason.
                TTransaction savepoint;
                if (InsertCustomer({0, t[0], t[1], t[2], t[3], t[4]}) && savepoint.commit())
                    outcome = TOutcome::Stored;
                else
                    reason = collector.reason();
            }
        } else {
            if (ProductExists(t[1])) {
                outcome = TOutcome::Repeat;
            } else if (const auto price = ProductPriceFromText(t[3]); !price) {
                reason = t[3].trimmed().isEmpty() ? QStringLiteral("单价为空")
                                                  : QStringLiteral("单价不是数字：") + t[3];
            } else {
                TTransaction savepoint;
                if (InsertProductWithUnit({0, t[0], t[1], t[2], *price, t[4]}) && savepoint.commit())
                    outcome = TOutcome::Stored;
                else
                    reason = collector.reason();
            }
        }

        switch (outcome) {
        case TOutcome::Stored:
            ++m_success;
            stored.append(row);
            // A stored row with a taken code gets a warning and its code is not re-entered, so the
            // first holder stays named. A new code enters the cache with this row's name as its
            // holder.
            if (holder)
                m_warnings.append(
                    {row, (m_kind == TImportKind::Customers ? QStringLiteral("助记码「%1」已用于客户「%2」")
                                                            : QStringLiteral("助记码「%1」已用于产品「%2」"))
                              .arg(t[0], *holder)});
            else if (!codeKey(t[0]).isEmpty())
                m_codes->insert(codeKey(t[0]), t[1]);
            break;
        case TOutcome::Repeat:
            ++m_repeat;
            break;
        case TOutcome::Failed:
            ++m_fail;
            m_failures.append({row, reason});
            break;
        }
    }
    // Cleared so that only what the final commit reports becomes the reason.
    collector.clear();
    // If the outer commit fails, every row counted as stored in this batch moves to the failures
    // with that one reason; repeats and earlier failures stay as they are.
    if (batch.isOpen() && !batch.commit()) {
        // The batch is rolled back: its rows were not stored after all.
        const QString reason = collector.reason();
        for (const int row : stored) {
            --m_success;
            ++m_fail;
            m_failures.append({row, reason});
        }
    }
}

void TImportJob::runToEnd()
{
    // Each call handles at most BatchRows rows, 250, in its own transaction.
    while (!atEnd())
        runBatch();
}

QList<TImportFailure> TImportJob::failures() const
{
    QList<TImportFailure> sorted = m_failures;
    // Rows rolled back with their batch are appended after that batch's own failures, so the list
    // is sorted by row here.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TImportFailure &a, const TImportFailure &b) { return a.row < b.row; });
    return sorted;
}

namespace {

QString rowList(const QList<TImportFailure> &all, const QString &heading, int listed)
{
    QStringList lines;
    lines << heading;
    for (qsizetype i = 0; i < all.size() && i < listed; ++i)
        lines << QStringLiteral("第 %1 行：%2").arg(all[i].row).arg(all[i].reason);
    // For example, 25 failures with listed 20 give the heading, 20 row lines and "……还有 5 行未列出。".
    if (all.size() > listed)
        lines << QStringLiteral("……还有 %1 行未列出。").arg(all.size() - listed);
    return lines.join('\n');
}

} // namespace

QString TImportJob::failureReport(int listed) const
{
    const QList<TImportFailure> all = failures();
    // An empty text means no row failed.
    if (all.isEmpty())
        return QString();
    return rowList(all, QStringLiteral("有 %1 行未能导入：").arg(all.size()), listed);
}

QString TImportJob::warningReport(int listed) const
{
    if (m_warnings.isEmpty())
        return QString();
    return rowList(
        m_warnings,
        QStringLiteral("有 %1 行的助记码已有人在用（这些行已导入，请核对）：").arg(m_warnings.size()),
        listed);
}
