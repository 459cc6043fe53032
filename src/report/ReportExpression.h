#pragma once

#include "report/ReportData.h"
#include "report/ReportFormat.h"
#include "report/ReportModel.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

// The expression language of memo texts. A memo text is plain text with
// expressions in square brackets: "[d."dProduct"]", "合计：[SUM(<d."dSubTotal">, MasterData1) #n%2.2f]".
// Inside an expression: fields <d."dNum"> or d."dNum"; numbers; 'strings'; the
// variables Date, Time, Now, Page#, TotalPages#, Line#, True, False; + - * / div
// mod, = <> < > <= >=, and or not; functions IIF, FormatFloat, FormatDateTime,
// Copy, Trim, IntToStr, FloatToStr, UpperCase, LowerCase, Length, Pos, StrToFloat,
// StrToInt, Round, Trunc, Abs, DateToStr, TimeToStr, DateTimeToStr; aggregates
// SUM(expr, Band), AVG, MIN, MAX and COUNT(Band). Names of functions, variables,
// data sets and fields are matched without regard to case. An empty (null) field
// makes arithmetic and number formatting empty rather than failing. Any other
// name, <name> or "name" is a report variable: the program's value, else the
// template's own expression; a variable nobody gave a value fails with a
// message that names it.

struct TExpressionScope
{
    const TReportData *data = nullptr;
    // The row each data set stands on (key: data set name in lower case). A data
    // set not listed stands on its first row; -1 is an empty row (all fields empty).
    QHash<QString, int> rows;
    int page = 1;
    int totalPages = 1;
    int line = 0; // Line#
    QDateTime now;
    // The band SUM(expr) without a band name runs over.
    QString defaultBand;
    // The data set and rows an aggregate runs over for a band name; false for an
    // unknown band. Without it aggregates fail.
    std::function<bool(const QString &band, QString *dataSet, QList<int> *rows)> bandRows;
    // The template's variables: name in lower case → expression (empty: the
    // program supplies the value, in data->variables).
    QHash<QString, QString> variables;
};

// The variables a template declares (its Variables list; categories left out):
// name in lower case → expression.
QHash<QString, QString> ReportVariables(const TReport &report);

// The value of one expression: invalid QVariant (empty), double, QString,
// QDateTime or bool. On failure: invalid, and *error says why.
QVariant EvaluateExpression(const QString &expression, const TExpressionScope &scope,
                            QString *error = nullptr);

// The memo text with every [expression] replaced by its text, formatted by the
// inline format ("#n0.00", "#n%2.2f", "#dyyyy-mm-dd", "#bYes,No") or else by the
// display format. A failing expression gives empty text; the first failure is
// described in *error ("[expression]: reason"), the rest of the text still prints.
QString ExpandText(const QString &text, const TExpressionScope &scope, TDisplayKind kind = TDisplayKind::Text,
                   const QString &format = {}, QString *error = nullptr);

// A value as formatted text (what ExpandText prints for one expression).
QString FormatReportValue(const QVariant &value, TDisplayKind kind = TDisplayKind::Text,
                          const QString &format = {});
