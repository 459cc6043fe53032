#pragma once

#include "import/ImportJob.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QTimer;
class QToolButton;

// What sets the customer import window apart from the product import window.
struct TImportWindowSettings
{
    TImportKind kind = TImportKind::Customers;
    QString objectName;  // of the window
    QString caption;     // "批量导入客户信息"
    QString usage;       // the usage text at the top
    QString editName;    // "edtCustomerExcel"
    QString pictureName; // "imgSelectCustomerExcel"
    QString pictureHint; // "选择客户信息 Excel"
};

// The import window: the usage text, the three counters, the path of the
// workbook with a picture that chooses it, "开始导入" and "打开模板目录".
// The rows are stored batch by batch while the window stays responsive; an
// import of more than a moment shows its progress with a cancel button, and
// cancelling keeps the rows stored so far. One import runs at a time in the
// whole program.
class TfrmImportBase : public QWidget
{
    Q_OBJECT
public:
    ~TfrmImportBase() override;

    // The path last chosen; at first the template's.
    QString dir() const { return FDir; }

    bool isImporting() const { return m_job != nullptr; }
    // The window whose import runs now, if any.
    static TfrmImportBase *runningImport();

Q_SIGNALS:
    // After each batch of rows: how many rows of the sheet are done.
    void batchDone(int rowsDone);
    // When an import has ended, finished or cancelled, before its failures are shown.
    void importFinished();

protected:
    TfrmImportBase(const TImportWindowSettings &settings, QWidget *parent);

    // Shows the imported rows in the list window of the kind, if it exists.
    virtual void refreshListWindow() = 0;

    void selectExcelClick(); // the picture beside the path
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    QLineEdit *m_edtExcel = nullptr;
    QToolButton *m_imgSelectExcel = nullptr;

private Q_SLOTS:
    void btnImportClick();
    void btnOpenFolderClick();

private:
    void FormCreate();
    void showCounters();
    void step();
    void finish();
    void setInputEnabled(bool enabled);

    QLabel *lbl1 = nullptr;
    QLabel *lbl2 = nullptr;
    QLabel *lblSuccessCount = nullptr;
    QLabel *lbl4 = nullptr;
    QLabel *lblFailCount = nullptr;
    QLabel *lbl3 = nullptr;
    QLabel *lblRepeatCount = nullptr;
    QLabel *lbl8 = nullptr;
    QLabel *lblColumns = nullptr; // how the last workbook's columns were read
    QPushButton *btnImport = nullptr;
    QPushButton *btnOpenFolder = nullptr;

    TImportWindowSettings m_settings;
    QString FDir;
    std::unique_ptr<TImportJob> m_job;
    QTimer *m_stepTimer = nullptr;
    QPointer<QProgressDialog> m_progress;
    bool m_cancelled = false;
};
