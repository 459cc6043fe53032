#pragma once

// A large, realistic data folder for the benchmarks: years of delivery notes of
// a hardware shop, its products and its customers, stored through the
// program's own schema in DIR/Data/Data.db.

#include <QDate>
#include <QString>
#include <functional>

struct TBenchDataSizes
{
    int notes = 100000;
    qint64 lines = 2000000; // spread over the notes, 1 to 50 per note
    int products = 50000;
    int customers = 20000;

    bool operator==(const TBenchDataSizes &) const = default;
};

// What the marker file beside Data/ says about a finished generation.
struct TBenchDataInfo
{
    TBenchDataSizes sizes;
    QDate generatedOn;
    double seconds = 0; // time the generation took
};

namespace BenchData {

// Points the program at DIR/Data ($TAVRIN_HOME) and copies the shipped files in.
void UseDataFolder(const QString &dir);

// Notes saved by the save benchmarks carry this first letter; generated ones "A".
inline constexpr char SavedNotePrefix = 'Z';

// The marker of a finished generation in DIR, if any.
bool ReadInfo(const QString &dir, TBenchDataInfo *info);

// Whether DIR holds finished data of these sizes, generated this month (the
// "this month" list needs notes of the current month), with the row counts the
// marker promises. *why says what is missing.
bool IsReady(const QString &dir, const TBenchDataSizes &sizes, QString *why = nullptr);

// Makes DIR ready: reuses existing data when IsReady, otherwise generates it
// afresh (any old Data.db is replaced). Progress lines go to log. False with
// *error on failure. The database is closed afterwards.
bool Ensure(const QString &dir, const TBenchDataSizes &sizes, bool force,
            const std::function<void(const QString &)> &log, QString *error);

// Removes notes left behind by an interrupted save benchmark (numbers starting
// with SavedNotePrefix); works on a closed or open database through its own
// connection. Answers how many notes were removed.
int RemoveSavedNotes(const QString &databaseFile);

} // namespace BenchData
