/*
 * The property panel of the report designer: a widget with a page of editors for objects, one for
 * a band and one for the page, of which showFor picks one and refresh reloads the values. It keeps
 * the design pointer and the target it was last shown for: page index, selected objects and band.
 * The editors are public members, so other code can reach them directly. Changes go through
 * private helpers, each taking a text and a function that changes one item of its kind, so each
 * property editor only says what it changes. Text editing and band deletion are reported outward
 * through the two signals.
 */
#pragma once

#include "report/ReportDesign.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

// The properties of what is selected in the designer: objects, a band, or else
// the page. Lengths are millimetres; a typed value is stored exactly (through
// kMmPerPixel) as one undoable step, applied to every selected object.
class TDesignerProperties : public QWidget
{
    Q_OBJECT
public:
    explicit TDesignerProperties(TReportDesign *design, QWidget *parent = nullptr);

    // What to show: objects when any, else the band when >= 0, else the page.
    void showFor(int page, const TDesignRefs &objects, int band);
    // Reads the values again (after an edit, undo or redo).
    void refresh();

    // Objects.
    QLabel *lblKind = nullptr;
    QLineEdit *edtName = nullptr;
    QDoubleSpinBox *edtLeft = nullptr, *edtTop = nullptr, *edtWidth = nullptr, *edtHeight = nullptr;
    QComboBox *cbbFont = nullptr;
    QDoubleSpinBox *edtFontSize = nullptr;
    QCheckBox *chkBold = nullptr, *chkItalic = nullptr, *chkParentFont = nullptr;
    QComboBox *cbbHAlign = nullptr, *cbbVAlign = nullptr;
    QCheckBox *chkFrameLeft = nullptr, *chkFrameRight = nullptr, *chkFrameTop = nullptr,
              *chkFrameBottom = nullptr;
    QDoubleSpinBox *edtFrameWidth = nullptr;
    QPushButton *btnTextColor = nullptr, *btnFrameColor = nullptr, *btnFillColor = nullptr;
    QComboBox *cbbDisplayKind = nullptr;
    QLineEdit *edtDisplayFormat = nullptr;
    QCheckBox *chkWordWrap = nullptr;
    QPushButton *btnEditText = nullptr;
    QLineEdit *edtPictureFile = nullptr;
    QPushButton *btnPictureFile = nullptr;
    QComboBox *cbbPictureField = nullptr;
    // Bands.
    QLineEdit *edtBandName = nullptr;
    QComboBox *cbbBandKind = nullptr;
    QDoubleSpinBox *edtBandHeight = nullptr;
    QComboBox *cbbDataSet = nullptr;
    QSpinBox *edtRowCount = nullptr, *edtFixedRowCount = nullptr;
    QPushButton *btnBandUp = nullptr, *btnBandDown = nullptr, *btnBandDelete = nullptr;
    // Page.
    QComboBox *cbbPaper = nullptr;
    QDoubleSpinBox *edtPaperWidth = nullptr, *edtPaperHeight = nullptr;
    QDoubleSpinBox *edtMarginLeft = nullptr, *edtMarginRight = nullptr, *edtMarginTop = nullptr,
                   *edtMarginBottom = nullptr;
    QComboBox *cbbOrientation = nullptr;
    QLineEdit *edtBackground = nullptr;
    QPushButton *btnBackground = nullptr, *btnBackgroundClear = nullptr;
    QDoubleSpinBox *edtBackLeft = nullptr, *edtBackTop = nullptr, *edtBackWidth = nullptr,
                   *edtBackHeight = nullptr;

Q_SIGNALS:
    void editTextRequested();
    void bandDeleted();

private:
    // Each builder returns the widget for one of the three kinds of selection named in the class
    // comment.
    QWidget *buildObjectPage();
    QWidget *buildBandPage();
    QWidget *buildPagePage();
    // The four helpers share one shape: the text for the step and a function that changes one
    // object, font, band or page. A single call therefore stands for the whole change, whichever
    // items it runs on.
    void editObjects(const QString &text, const std::function<void(TReportObject &)> &edit);
    void editFonts(const QString &text, const std::function<void(TReportFont &)> &edit);
    void editBand(const QString &text, const std::function<void(TReportBand &)> &edit);
    void editPage(const QString &text, const std::function<void(TReportPage &)> &edit);
    void applyGeometry();
    void applyPaper();
    void applyBackground();
    void chooseColor(const QString &text, int which);

    TReportDesign *m_design;
    // Holds the built pages; showFor's rule (objects first, then a band when the index is at least
    // 0, else the page) decides which one is in front.
    QStackedWidget *m_stack = nullptr;
    QWidget *m_textRow = nullptr, *m_pictureRows = nullptr;
    // The target last given to showFor. m_band starts at -1, the value that, by showFor's rule,
    // means no band.
    int m_page = 0;
    TDesignRefs m_objects;
    int m_band = -1;
    bool m_loading = false;
};
