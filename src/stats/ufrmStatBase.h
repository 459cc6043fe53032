#pragma once

#include "stats/StatQuery.h"

#include <QSize>
#include <QString>
#include <QWidget>

class QChartView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableView;
class QToolButton;

// What sets one statistics window apart from the other.
struct TStatWindowSpec
{
    TStatKind kind = TStatKind::Notes;
    QString objectName;
    QString caption;
    QSize clientSize;
    // Names of the controls that differ between the two windows.
    QString beginName, endName, customerName, makerName, styleName, gridName;
};

// The statistics window: the four conditions, the display style, "统计" and
// "导出Excel" above the result grid, which a chart replaces in the same place.
// The two windows share their five settings (section Main of Config.ini): each
// reads them when it is created and writes every change at once.
class TfrmStatBase : public QWidget
{
    Q_OBJECT
public:
    TfrmStatBase(const TStatWindowSpec &spec, QWidget *parent);

    // The display styles, in the order of the box.
    static QStringList showStyles();

    TStatModel *resultModel() const { return m_model; }
    // The conditions as the controls hold them, checked ones only.
    TStatConditions conditions() const;
    // The file name the export proposes: the caption and today's date.
    QString proposedExportName() const;

private Q_SLOTS:
    void chkDeliveryDateClick();
    void chkDeliveryNOClick();
    void chkCustomerNameClick();
    void chkCreateRealNameClick();
    void imgRefreshCustomerNameClick();
    void imgRefreshCreateRealNameClick();
    void btnStatClick();
    void btnExportExcelClick();

protected:
    QGroupBox *grpCondition = nullptr;
    QCheckBox *chkDeliveryDate = nullptr;
    QDateEdit *dateBegin = nullptr;
    QLabel *lbl2 = nullptr;
    QDateEdit *dateEnd = nullptr;
    QCheckBox *chkDeliveryNO = nullptr;
    QLineEdit *edtDeliveryNO = nullptr;
    QCheckBox *chkCustomerName = nullptr;
    QComboBox *customerBox = nullptr;
    QToolButton *imgRefreshCustomerName = nullptr;
    QCheckBox *chkCreateRealName = nullptr;
    QComboBox *makerBox = nullptr;
    QToolButton *imgRefreshCreateRealName = nullptr;
    QLabel *lbl1 = nullptr;
    QComboBox *styleBox = nullptr;
    QPushButton *btnExportExcel = nullptr;
    QPushButton *btnStat = nullptr;
    QGroupBox *gbResult = nullptr;
    // The grid (page 0), the chart (page 1), or why the database could not be read.
    QStackedWidget *resultPlace = nullptr;
    QTableView *resultGrid = nullptr;
    QChartView *dbcht1 = nullptr;
    QLabel *lblResultMsg = nullptr;

    // The user picked a display style.
    void ShowStyleChange();
    // The last step of creation: the settings, the name boxes, the custom texts.
    void FormCreate();
    // Runs after each statistics run, and when a failed read took the result away.
    virtual void resultChanged() {}

    void keyPressEvent(QKeyEvent *event) override;

    // The place the derived window puts the result box (and what goes with it).
    QGroupBox *resultBox() const { return gbResult; }

private:
    void showResult();
    void showReadFailure();

    TStatWindowSpec m_spec;
    TStatModel *m_model = nullptr;
    QString m_failure; // why the last run found no result; empty after one that worked
};
