#pragma once

#include "common/Money.h"
#include "stats/SalesTotals.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The statistics of both statistics windows: which stored notes a set of
// conditions keeps, the notes themselves (one row each) or their lines totalled
// per product and unit. Sums are taken in whole hundredths, never by adding
// doubles.

// The conditions; an unchecked one is left out.
struct TStatConditions
{
    bool useDate = false;
    QDate begin, end; // whole days, both included
    bool useNumber = false;
    QString number; // the note's number contains it, letter case ignored; empty: no condition
    bool useCustomer = false;
    QString customer; // exactly this customer, letter case ignored; empty: no condition
    bool useMaker = false;
    QString maker; // exactly this maker (CreateRealName); empty: no condition
};

// What is wrong with the conditions, in the user's words; empty when they can run.
QString CheckStatConditions(const TStatConditions &conditions);

// " WHERE …" over tb_DeliveryMain (alias m) with its values, or empty when no
// condition applies.
QString StatWhereClause(const TStatConditions &conditions, QVariantList &params);

// The text a stored number is searched for: "%", "_" and "\" escaped for LIKE … ESCAPE '\'.
QString LikeContainsPattern(const QString &text);

// amount ÷ quantity in hundredths, rounded half away from zero; nothing when the
// quantity is 0.
std::optional<TDecimal> UnitPriceOf(TDecimal amount, TDecimal quantity);

enum class TStatKind { Notes, Sales };

// The statement behind a result grid and its values: the rows in the grid's
// order, each with the row count and the summed amount in its last two columns.
QString StatQuerySql(TStatKind kind, const TStatConditions &conditions, QVariantList &params);

// A value the chart draws: a note or a product, or a day or month of a series
// over dates (then date is its first day).
struct TStatChartPoint
{
    QString label;
    TDecimal amount;
    QDate date;
};

// How the last read of the statistics went. Failed: the database answered but
// refused the statement, and the store has shown its report already.
enum class TStatRead { Ok, Unreachable, Failed };

// What the statistics say when the database cannot be reached: the store's
// reason in the words a save uses ("无法连接数据库服务器…"), or that the file
// cannot be read, then "，无法统计。".
QString StatUnreachableText();

// What the result place shows after a read that failed.
QString StatReadFailureText(TStatRead read);

// The role under which numeric cells give their value as a double (amounts,
// quantities, prices, running numbers); other cells give nothing.
constexpr int StatNumberRole = Qt::UserRole + 1;

// The result grid of a statistics window. Rows are read from the database as the
// view needs them; the count and the totals come with the first row, so the
// last row, "合计", is there at once.
class TStatModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TStatModel(TStatKind kind, QObject *parent = nullptr);

    static QStringList headersOf(TStatKind kind);
    static QList<int> widthsOf(TStatKind kind);
    static Qt::Alignment alignmentOf(TStatKind kind, int column);

    TStatKind kind() const { return m_kind; }

    // Runs the statistics; false when the database could not be read (see
    // lastRead(); the result is gone then, so no stale or empty result passes
    // for an answer). The conditions must have passed CheckStatConditions.
    bool run(const TStatConditions &conditions);
    TStatRead lastRead() const { return m_lastRead; }

    // Reads every row of the result now, so that an export writes all of them or
    // nothing; false (the result cleared) when the database could not be read.
    bool readAllRows();
    void clear();
    bool hasResult() const { return m_hasResult; }

    int resultCount() const { return m_count; } // rows without the total row
    TDecimal totalAmount() const { return m_totalAmount; }
    bool isTotalRow(int row) const { return m_hasResult && row == m_count; }

    QString textAt(int row, int column) const;
    // The note's number of a note row; empty for the total row or no row.
    QString deliveryNOAt(int row) const;

    // The amounts a chart by note or product draws, largest first: the
    // `largest` largest amounts that are not negative, one "其他" for the
    // smaller ones, then every negative amount (a return) by its own name.
    // Nothing when the database could not be read (see lastRead()).
    std::optional<QList<TStatChartPoint>> chartPoints(int largest = 30) const;

    // The amounts over time, in date order, for the line and area charts: one
    // point per day, or per month when the days span more than two months;
    // days and months without notes are 0. Their sum is the grid's total.
    // Nothing when the database could not be read.
    std::optional<QList<TStatChartPoint>> datePoints() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

private:
    bool seek(int row) const;
    QVariant cell(int row, int column, bool number) const;
    bool failed() const; // notes why the read failed, and says false

    TStatKind m_kind;
    QStringList m_headers;
    TStatConditions m_conditions;
    mutable QSqlQuery m_query; // the notes
    QList<TSaleRow> m_sales;
    bool m_hasResult = false;
    int m_count = 0;
    TDecimal m_totalAmount;
    mutable TStatRead m_lastRead = TStatRead::Ok;
};

// One line of a note, as the note's line grid shows it.
struct TStatLine
{
    QString DeliveryNO, Product, ProUnit;
    TDecimal Num, Price, SubTotal;
    QString Remark;
};

// The lines of a note in their line order; ok is false when the query failed.
QList<TStatLine> NoteLines(const QString &deliveryNO, bool *ok = nullptr);

// The note's lines grid.
class TStatLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TStatLinesModel(QObject *parent = nullptr);

    static QList<int> widths();

    // Reads the lines of the note; on failure the old lines stay.
    bool load(const QString &deliveryNO);
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

private:
    QStringList m_headers;
    QList<TStatLine> m_lines;
};
