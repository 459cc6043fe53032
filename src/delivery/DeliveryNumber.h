#pragma once

#include <QString>

// A delivery number is the custom prefix, then (when switched on) today's date
// as yyMMdd, then the zero-padded running number, with no separators. The three
// pieces live in the settings file.

// The number the next new note gets, composed from the settings and today's date.
QString GetDeliveryNO();

// Why no number can be composed now: the settings file cannot be read, or the
// pieces give an empty number. Empty when all is well.
QString DeliveryNOProblem();

// Advances the stored running number by one at the same width.
void IncDeliveryNOBeginNum();

// The rules behind the two operations, for the number window and for tests.
QString ComposeDeliveryNO(const QString &preCustom, bool preDate, const QString &beginNum);
bool ParseDeliveryNOPreDate(const QString &text); // "-1"/"1"/"True" on; "0"/"False"/anything else off
QString NextBeginNum(const QString &beginNum);    // "0099" → "0100"; not digits → "1" padded

// Adds one to a text of decimal digits, keeping its width unless it runs over
// ("0099" → "0100", "999" → "1000"). No size limit.
QString IncrementDigits(QString digits);
