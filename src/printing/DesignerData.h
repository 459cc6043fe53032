#pragma once

#include "printing/PrintJob.h"
#include "report/ReportData.h"
#include "report/ReportModel.h"

#include <QList>
#include <QString>

// What the template designer takes from the print job: the data of the newest
// stored note (sample data when there is none), the list of fields a memo text
// may use, and prints of a design that is not saved.

// The number of the newest stored note; empty when there is none.
QString NewestDeliveryNO();

// The design made ready for printing as the print job prints it: with the newest
// stored note, or with sample data when no note is stored. Nothing is saved.
bool PrepareDesignPrint(const TReport &report, TDeliveryPrint &print, QString *message);

// The alignment test of a design (AlignmentTestReport): frames and field names,
// no data, the first part only.
bool PrepareAlignmentTestPrint(const TReport &report, TDeliveryPrint &print, QString *message);

// One entry of the field list: what the list shows, what a double-click inserts,
// and a short explanation.
struct TDesignField
{
    QString shown;
    QString inserted;
    QString hint;
};
struct TDesignFieldGroup
{
    QString title;
    QList<TDesignField> fields;
};

// The data sets of the print job ("d": the note, "s": the print settings) with
// their fields as the print job fills them, then the system variables and the
// functions the engine knows.
QList<TDesignFieldGroup> DesignFieldList();

// The data a memo text is checked against: the newest note and the print
// settings, or sample values for every field of the print job when no note is
// stored.
TReportData DesignCheckData();

// Why a memo text would not print as meant with the given data (the first
// failing expression), or empty when it prints.
QString CheckMemoText(const TReport &report, const QString &text, const TReportData &data);
