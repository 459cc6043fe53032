#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TStatusLabel;

// "送货单号": prefix, date prefix and running number of new notes, with a live preview.
class TfrmDeliveryNO : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmDeliveryNO(QWidget *parent = nullptr);

    QCheckBox *chkNOPreCustom = nullptr;
    QLineEdit *edtNOPreCustom = nullptr;
    QCheckBox *chkNOPreDate = nullptr;
    QLineEdit *edtNOPreDate = nullptr;
    QLineEdit *edtBeginNum = nullptr;
    QLabel *lblPreview = nullptr;
    TStatusLabel *lblMsg = nullptr;
    QPushButton *btnSave = nullptr;

Q_SIGNALS:
    void saved(); // the number settings changed: the shown number is to be composed anew

public Q_SLOTS:
    void btnSaveClick();
    void UpdateNOPreview();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LoadDeliveryNOSetting();

    QString FDeliveryNOPreCustom;
    QString FDeliveryNOPreDate;
    QString FDeliveryNOBeginNum;
};
