#pragma once

#include "delivery/DeliveryStore.h"

#include <QWidget>

class QComboBox;
class QMenu;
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

    QComboBox *cbbListFilter = nullptr;
    QComboBox *cbbTemplate = nullptr;
    QPushButton *btnPreview = nullptr;
    TDeliveryListModel *model = nullptr;

Q_SIGNALS:
    void captionChanged(const QString &caption);
    void openRequested(const QString &deliveryNO);

public Q_SLOTS:
    // Previews or prints that note, listed or not; the preview window it opened, if any.
    TfrmPreview *printNote(const QString &deliveryNO, bool preview);

private Q_SLOTS:
    void cbbListFilterChange();
    void sgListDblClick();
    void mniDeleteDeliveryClick();
    void mniDeleteAllDeliveryClick();
    void ListTemplatesIntoBox();
    void cbbTemplateChange();
    // Prints or previews the note of the current row.
    void PrintDelivery(bool preview);

private:
    QPushButton *btnPrint = nullptr;
    QTableView *sgList = nullptr;
    QMenu *pmList = nullptr;
};
