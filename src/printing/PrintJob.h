#pragma once

#include "printing/PrintData.h"
#include "report/ReportData.h"
#include "report/ReportModel.h"
#include "report/ReportRenderer.h"

#include <QString>

// A note made ready for printing: the template with the settings' orientation,
// and one set of data per part (the note as "d", the print settings as "s", the
// logo and QR-code pictures, the part label in "mmLian").
struct TDeliveryPrint
{
    QString deliveryNO;
    QString templateName;
    TReport report;
    QList<TReportData> parts;
    TPrintOptions options;
};

// The template file for a template name, or the path itself when given a file
// path (holding a folder separator, or an existing file ending in .fr3).
QString TemplateFileFor(const QString &nameOrPath);

// Prepares the note for printing with the named template (or template file).
// False with a message in the program's words when no template is named (the
// message tells whether the folder holds none or the stored position lies
// beyond the list), the template file is missing or unreadable, the note is not
// stored, or a query failed.
bool PrepareDeliveryPrint(const QString &deliveryNO, const QString &templateName, TDeliveryPrint &print,
                          QString *message);

// Prepares several notes as one print: the parts of the first note, then those
// of the next, and so on. Fails as a whole when one note fails.
bool PrepareDeliveryPrints(const QStringList &deliveryNOs, const QString &templateName, TDeliveryPrint &print,
                           QString *message);

// The file name a note's PDF gets: its number, with what no file name may hold
// replaced by "_".
QString PdfFileNameOf(const QString &deliveryNO);

// Writes each note into its own PDF (PdfFileNameOf) in the folder, stopping
// at the first that fails; *written lists the files made.
bool PrintDeliveriesToPdfFolder(const QStringList &deliveryNOs, const QString &templateName,
                                const QString &folder, QStringList *written, QString *message);

// Prepares a template for a look without a stored note: every data set and
// field it names filled with sample values (SampleReportData), one part with
// the first part's label. Needs no database.
bool PrepareSamplePrint(const QString &templateName, TDeliveryPrint &print, QString *message);

// Sets every report page to portrait or landscape.
void ApplyOrientation(TReport &report, bool portrait);

// The template chosen in the settings (its position in the template list); empty
// when that position lies beyond the list, as the template box then has no choice.
QString ChosenTemplateName();

// Writes a prepared print to a PDF file. *message: why it failed, or the first
// expression that could not be evaluated; *warnings: everything that did not
// print as the template means it (TRenderResult::warnings).
bool PrintToPdf(const TDeliveryPrint &print, const QString &pdfPath, QString *message,
                QStringList *warnings = nullptr);

// Writes the note through the template to a PDF file, every part of the settings.
bool PrintDeliveryToPdf(const QString &deliveryNO, const QString &templateName, const QString &pdfPath,
                        QString *message, QStringList *warnings = nullptr);
