#pragma once

#include <QString>

// A delivery number is the custom prefix, then (when switched on) today's date
// as yyMMdd, then the zero-padded running number, with no separators. The three
// pieces live in the settings file.

// Where the three settings live: Config.ini (section Main) on the local file;
// on a database server, a table there, so that every PC counts in one sequence.
QString NumberingSetting(const QString &key);
// False when the value could not be written (the reason was shown).
bool SetNumberingSetting(const QString &key, const QString &value);
// Whether the settings live on the server.
bool NumberingOnServer();

// Inside the save's transaction, before the number is chosen: on the server,
// waits until no other PC is numbering a note and holds that turn until the
// transaction ends. False when the server could not be asked. Nothing to do
// on the local file (one program on it, its writes one at a time).
bool LockNumbering();

// Inside the save's transaction, after the note is stored: on the server,
// advances the running number there, so the next PC's note gets the next one.
// Nothing on the local file (IncDeliveryNOBeginNum does it after the save).
bool AdvanceNumberingInSave();

// The number the next new note gets, composed from the settings and today's date.
QString GetDeliveryNO();

// Why no number can be composed now: the settings file cannot be read, or the
// pieces give an empty number. Empty when all is well.
QString DeliveryNOProblem();

// Advances the stored running number by one at the same width. On the server
// the save has done so in its own transaction, and this does nothing.
void IncDeliveryNOBeginNum();

// The rules behind the two operations, for the number window and for tests.
QString ComposeDeliveryNO(const QString &preCustom, bool preDate, const QString &beginNum);
bool ParseDeliveryNOPreDate(const QString &text); // "-1"/"1"/"True" on; "0"/"False"/anything else off
QString NextBeginNum(const QString &beginNum);    // "0099" → "0100"; not digits → "1" padded
