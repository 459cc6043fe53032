/*
 * Shows, prints and exports one delivery note laid out by its report template. SetUpPrinter sets a
 * printer's page layout, copy count and document name from the template and print options; both
 * the preview's own printer and the one used for printing get it. The preview widget calls
 * paintPages each time it updates, and paintPages renders the report and shows any failure or
 * warnings in a red label above the pages. Printing goes through PrintDeliveryOnPrinter, which
 * adds the printer offsets. PDF export renders into a chosen file.
 */
#include "printing/ufrmPreview.h"

#include "report/ReportWarnings.h"
#include "store/Messages.h"

#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

// Every page is laid out by the renderer; the printer starts on the template's first page.
void SetUpPrinter(QPrinter &printer, const TDeliveryPrint &print)
{
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("送货单 ") + print.deliveryNO);
    // Only the first page marked isReportPage sets the layout; with none, the printer keeps its
    // default layout.
    for (const TReportPage &page : print.report.pages) {
        if (page.isReportPage) {
            printer.setPageLayout(ReportPageLayout(page));
            break;
        }
    }
    printer.setCopyCount(print.options.copies);
    printer.setCollateCopies(true);
}

TfrmPreview::TfrmPreview(const TDeliveryPrint &print, QWidget *parent)
    : QDialog(parent), m_print(print), m_printer(new QPrinter(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("打印预览 - ") + print.deliveryNO);
    // The dialog deletes itself when closed, so callers must not keep a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 760);
    SetUpPrinter(*m_printer, m_print);

    preview = new QPrintPreviewWidget(m_printer, this);
    preview->setObjectName(QStringLiteral("preview"));
    connect(preview, &QPrintPreviewWidget::paintRequested, this, &TfrmPreview::paintPages);
    connect(preview, &QPrintPreviewWidget::previewChanged, this, &TfrmPreview::updatePageLabel);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewBar"));
    bar->addAction(QStringLiteral("打印"), this, &TfrmPreview::printPages);
    bar->addAction(QStringLiteral("导出PDF"), this, &TfrmPreview::exportPdf);
    bar->addSeparator();
    bar->addAction(QStringLiteral("放大"), preview, [this] { preview->zoomIn(); });
    bar->addAction(QStringLiteral("缩小"), preview, [this] { preview->zoomOut(); });
    bar->addAction(QStringLiteral("100%"), preview, [this] { preview->setZoomFactor(1.0); });
    bar->addAction(QStringLiteral("适合宽度"), preview, &QPrintPreviewWidget::fitToWidth);
    bar->addAction(QStringLiteral("整页"), preview, &QPrintPreviewWidget::fitInView);
    bar->addSeparator();
    bar->addAction(QStringLiteral("首页"), preview, [this] { preview->setCurrentPage(1); });
    bar->addAction(QStringLiteral("上一页"), preview,
                   [this] { preview->setCurrentPage(qMax(1, preview->currentPage() - 1)); });
    bar->addAction(QStringLiteral("下一页"), preview, [this] {
        preview->setCurrentPage(qMin(preview->pageCount(), preview->currentPage() + 1));
    });
    bar->addAction(QStringLiteral("末页"), preview,
                   [this] { preview->setCurrentPage(preview->pageCount()); });
    m_pageLabel = new QLabel(this);
    bar->addWidget(m_pageLabel);
    bar->addSeparator();
    bar->addAction(QStringLiteral("关闭"), this, &QDialog::close);

    lblError = new QLabel(this);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setStyleSheet(QStringLiteral("color: #b03a2e;"));
    lblError->setWordWrap(true);
    lblError->setContentsMargins(8, 2, 8, 4);
    lblError->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(lblError);
    layout->addWidget(preview, 1);
    preview->setZoomFactor(1.0);
    // Forces a first paintRequested, so the pages and the error label are filled before the dialog
    // is shown.
    preview->updatePreview();
}

TfrmPreview::~TfrmPreview()
{
    delete m_printer;
}

void TfrmPreview::paintPages(QPrinter *printer)
{
    // The preview shows the paper as the template lays it out; printer offsets are
    // for the printer only.
    const TRenderResult result = RenderReport(m_print.report, m_print.parts, printer);
    m_pageCount = result.pageCount;
    QString problem;
    // A failure takes precedence over warnings in the label, but the tooltip still lists every
    // warning, one per line.
    if (!result.failure.isEmpty())
        problem = result.failure;
    else if (!result.warnings.isEmpty())
        problem = QStringLiteral("没有按模板打印的内容：") + WarningSummary(result.warnings);
    lblError->setText(problem);
    lblError->setToolTip(result.warnings.join('\n'));
    lblError->setVisible(!problem.isEmpty());
}

void TfrmPreview::updatePageLabel()
{
    m_pageLabel->setText(
        QStringLiteral(" 第 %1 / %2 页 ").arg(preview->currentPage()).arg(preview->pageCount()));
}

bool TfrmPreview::printPages()
{
    return PrintDeliveryOnPrinter(m_print, this);
}

bool TfrmPreview::exportPdf()
{
    const QString path =
        Prompts().saveFileName(QStringLiteral("导出PDF"), m_print.deliveryNO + QStringLiteral(".pdf"),
                               QStringLiteral("PDF (*.pdf)"));
    // An empty path means the user cancelled the file prompt; nothing is rendered.
    if (path.isEmpty())
        return false;
    // The PDF is rendered without TRenderOptions, so the printer offsets are not applied to it.
    const TRenderResult result = RenderReportToPdf(m_print.report, m_print.parts, path);
    if (!result.ok()) {
        MsgError(QStringLiteral("导出PDF失败：") + result.failure);
        return false;
    }
    return true;
}

bool PrintDeliveryOnPrinter(const TDeliveryPrint &print, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, print);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    // Cancelling the print dialog returns false without rendering.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    TRenderOptions options;
    // The offsets in millimetres come from the print options and are applied only here, for the
    // real printer.
    options.offsetX = print.options.offsetXmm;
    options.offsetY = print.options.offsetYmm;
    const TRenderResult result = RenderReport(print.report, print.parts, &printer, options);
    if (!result.ok()) {
        MsgError(QStringLiteral("打印失败：") + result.failure);
        return false;
    }
    return true;
}
