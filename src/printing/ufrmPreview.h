#pragma once

#include "printing/PrintJob.h"

#include <QDialog>

class QLabel;
class QPrintPreviewWidget;
class QPrinter;

// The pages of a note exactly as they will print: zoom, page navigation, print,
// export to PDF.
class TfrmPreview : public QDialog
{
    Q_OBJECT
public:
    TfrmPreview(const TDeliveryPrint &print, QWidget *parent = nullptr);
    ~TfrmPreview() override;

    QPrintPreviewWidget *preview = nullptr;
    QLabel *lblError = nullptr;
    int pageCount() const { return m_pageCount; }

public Q_SLOTS:
    bool printPages();
    bool exportPdf();

private:
    void paintPages(QPrinter *printer);
    void updatePageLabel();

    TDeliveryPrint m_print;
    QPrinter *m_printer;
    QLabel *m_pageLabel = nullptr;
    int m_pageCount = 0;
};

// The printer set up for the note: its first page's paper, the copies of the
// settings, collated.
void SetUpPrinter(QPrinter &printer, const TDeliveryPrint &print);

// Prints the note on a printer chosen in the print dialog (copies set, collated).
bool PrintDeliveryOnPrinter(const TDeliveryPrint &print, QWidget *parent);
