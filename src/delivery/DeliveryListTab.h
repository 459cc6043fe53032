#pragma once

#include "delivery/DeliveryStore.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QTimer;
class QPushButton;
class TfrmPreview;
class QTableView;
class TDeliveryListModel;

// The list tab: the stored notes, newest first, with the filter and the
// actions on the current note.
class TDeliveryListTab : public QWidget
{
    Q_OBJECT
public:
    explicit TDeliveryListTab(QWidget *parent = nullptr);

    // Selects the remembered filter and fills the list.
    void FormShow();
    void BindDeliveryList();
    bool selectDeliveryNO(const QString &deliveryNO);
    QString currentDeliveryNO() const;
    // The numbers of the selected notes, top to bottom; the current one when
    // nothing is selected.
    QStringList selectedDeliveryNOs() const;
    // What the list shows now: the filter, the search text and the date range.
    TDeliveryQuery currentQuery() const;

    QComboBox *cbbListFilter = nullptr;
    QLineEdit *edtSearch = nullptr;
    QCheckBox *chkDateRange = nullptr;
    QDateEdit *edtDateFrom = nullptr;
    QDateEdit *edtDateTo = nullptr;
    QComboBox *cbbTemplate = nullptr;
    QPushButton *btnPreview = nullptr;
    TDeliveryListModel *model = nullptr;

Q_SIGNALS:
    void captionChanged(const QString &caption);
    void openRequested(const QString &deliveryNO);
    void copyRequested(const QString &deliveryNO); // "复制为新单"

public Q_SLOTS:
    // Previews or prints that note, listed or not; the preview window it opened, if any.
    TfrmPreview *printNote(const QString &deliveryNO, bool preview);

private Q_SLOTS:
    void cbbListFilterChange();
    void sgListDblClick();
    void mniDeleteDeliveryClick();
    void mniCopyDeliveryClick();
    void mniDeliveryBinClick();
    void ExportPdf();
    void mniDeleteAllDeliveryClick();
    void ListTemplatesIntoBox();
    void cbbTemplateChange();
    // Prints or previews the selected notes, in one preview or print job.
    void PrintDelivery(bool preview);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TfrmPreview *printNotes(const QStringList &deliveryNOs, bool preview);
    QWidget *buildSearchRow();
    void refreshKeepingSelection();

    QPushButton *btnPrint = nullptr;
    QTableView *sgList = nullptr;
    QMenu *pmList = nullptr;
    QPushButton *btnExportPdf = nullptr;
    QTimer *m_searchTimer = nullptr; // a search follows typing after a short pause
    QTimer *m_noticeTimer = nullptr; // notes written elsewhere: one refresh per burst
    QStringList m_selectedNOs;       // the selection as the user made it
    QString m_currentNO;
};
