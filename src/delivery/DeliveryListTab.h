#pragma once

#include "delivery/DeliveryStore.h"

#include <QWidget>

class QComboBox;
class QMenu;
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
    QTableView *sgList = nullptr;
    QMenu *pmList = nullptr;
    TDeliveryListModel *model = nullptr;

Q_SIGNALS:
    void captionChanged(const QString &caption);
    void openRequested(const QString &deliveryNO);

public Q_SLOTS:
    void cbbListFilterChange();
    void sgListDblClick();
    void mniDeleteDeliveryClick();
    void mniDeleteAllDeliveryClick();
};
