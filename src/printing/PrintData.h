#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// What a print of a note needs besides the template: the note as data set "d",
// the print settings row as data set "s", and the options of the settings file.

struct TPrintOptions
{
    bool isPortrait = true;
    int copies = 1;
    QStringList partLabels; // one label per part to print; the first part always
    double offsetXmm = 0;   // printer calibration, printer output only
    double offsetYmm = 0;
};

TPrintOptions ReadPrintOptions();

// One row per stored line in line order, header fields repeated; a note without
// lines gives one row with empty line fields. ok is false when the query failed.
QList<QVariantMap> NoteDataRows(const QString &deliveryNO, bool *ok = nullptr);

// The print settings row (id, Logo, QRCode, DeliveryTitle, BottomRemark); empty
// when there is none.
QVariantMap PrintSettingRow(bool *ok = nullptr);

// Saves the first tab of the print settings; true when the row was changed.
bool SavePrintSettingRow(const QString &logo, const QString &qrCode, const QString &title,
                         const QString &bottomRemark);
