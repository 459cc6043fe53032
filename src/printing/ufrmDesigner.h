#pragma once

#include "report/ReportDesign.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class TDesignerCanvas;
class TDesignerProperties;
class TfrmPreview;

// The designer's first size: roomy where the screen allows, never beyond the
// screen's free area (available) with the window frame around it.
QSize DesignerInitialSize(const QRect &available);

// The template designer: the page of a template at true size, its bands and
// objects as they print, a property panel, undo and redo for every change.
// Opened modally on one template file; nothing is written until the user saves.
// A file that cannot be read whole is not opened for editing: exec() says why
// and returns at once, and nothing can be saved (a half-read template saved
// back would replace the whole one).
class TfrmDesigner : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDesigner(const QString &path, QWidget *parent = nullptr);

    TReportDesign *design() const { return m_design; }
    // Why the file could not be opened; empty when it was (or is new).
    QString loadError() const { return m_loadError; }
    TDesignerCanvas *canvas() const { return m_canvas; }
    TDesignerProperties *properties() const { return m_properties; }

    QAction *actSave = nullptr, *actSaveAs = nullptr, *actUndo = nullptr, *actRedo = nullptr;
    QAction *actCopy = nullptr, *actPaste = nullptr, *actDelete = nullptr;
    QAction *actPreview = nullptr, *actAlignmentTest = nullptr, *actGrid = nullptr;
    QComboBox *cbbZoom = nullptr;
    QLabel *lblStatus = nullptr;

    // The answer to "save the changes?" on closing; tests answer it in advance.
    std::function<QMessageBox::StandardButton()> askSave;
    // The last preview shown (of the design or of the alignment test).
    QPointer<TfrmPreview> lastPreview;

public Q_SLOTS:
    bool save();
    bool saveAs();
    void preview();
    void alignmentTest();
    void addObject(TObjectKind kind);
    void addBand(TBandKind kind);
    void copySelection();
    void pasteClipboard();
    void deleteSelection();
    void align(TDesignAlign how);
    void editObject(const TDesignRef &ref);
    void reject() override;
    int exec() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool mayClose();
    void watchTextFields();
    void updateTitle();
    void updateStatus();
    int targetBand() const;

    TReportDesign *m_design;
    TDesignerCanvas *m_canvas;
    TDesignerProperties *m_properties;
    QList<TReportObject> m_clipboard;
    int m_clipboardBand = -2;
    bool m_shown = false;
    QString m_loadError;
    struct TCheckData;
    std::shared_ptr<TCheckData> m_checkData;
};
