#pragma once

#include <QList>
#include <QWidget>

class QPushButton;
class QTableWidget;
class TStatusLabel;

// "回收站": the deleted notes, which an administrator puts back under their
// numbers or removes for good.
class TfrmDeliveryBin : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmDeliveryBin(QWidget *parent = nullptr);

    QTableWidget *sgBin = nullptr;
    QPushButton *btnRestore = nullptr;
    QPushButton *btnEmpty = nullptr;
    QPushButton *btnClose = nullptr;
    TStatusLabel *lblMsg = nullptr;

Q_SIGNALS:
    void notesRestored(const QStringList &deliveryNOs);

public Q_SLOTS:
    void BindBin();
    void btnRestoreClick();
    void btnEmptyClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<qint64> selectedBinIDs() const;
};
