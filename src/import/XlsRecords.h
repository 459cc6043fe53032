#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// What FreeXL does not read from an Excel 97–2003 workbook, read from the
// file's bytes: whether the workbook is encrypted (a FILEPASS record), and in
// its first worksheet the last computed values of formulas and the texts of
// numbers shown through a zero-padded format (00123).
//
// The bytes come from outside: every offset, length, sector number and chain
// is checked against the file before it is followed, and whatever cannot be
// read is left out rather than guessed.
struct TXlsRecords
{
    bool readable = false; // a compound file with a BIFF8 workbook stream was found
    bool encrypted = false;
    // Cell texts by XlsCellKey(row, column), rows and columns counted from 1.
    QHash<quint64, QString> texts;
};

inline quint64 XlsCellKey(int row, int column)
{
    return (quint64(quint32(row)) << 32) | quint32(column);
}

// Reads the records of the file's bytes.
TXlsRecords ReadXlsRecords(const QByteArray &file);
