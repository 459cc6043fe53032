/*
 * Declares the print settings window. Its widgets are public pointers that the tab builders fill
 * in and connect. FLogo and FQRCode hold the image paths, while the timer and m_countdown restore
 * the caption.
 */
#pragma once

#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

// "打印设置": logo, QR code, title and foot text (stored with the database), and
// orientation, copies, parts and printer offsets (stored in the settings file).
class TfrmPrintSetting : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmPrintSetting(QWidget *parent = nullptr);

    QLabel *imgLogo = nullptr;
    QLabel *imgQRCode = nullptr;
    QLineEdit *edtLogo = nullptr;
    QLineEdit *edtQRCode = nullptr;
    QLineEdit *edtDeliveryTitle = nullptr;
    QPlainTextEdit *mmBottomRemark = nullptr;
    QPushButton *btnSaveBase = nullptr;
    QRadioButton *rbtnPortrait = nullptr;
    QRadioButton *rbtnLandscape = nullptr;
    QLineEdit *edtPrintCopies = nullptr;
    QCheckBox *chkLian1 = nullptr;
    QCheckBox *chkLian2 = nullptr;
    QCheckBox *chkLian3 = nullptr;
    QLineEdit *edtLian1 = nullptr;
    QLineEdit *edtLian2 = nullptr;
    QLineEdit *edtLian3 = nullptr;
    QDoubleSpinBox *edtOffsetX = nullptr;
    QDoubleSpinBox *edtOffsetY = nullptr;
    QPushButton *btnSaveLian = nullptr;
    QPushButton *btnCalibrate = nullptr;

public Q_SLOTS:
    void imgSelectLogoClick();
    void imgSelectQRCodeClick();
    void btnSaveBaseClick();
    void btnSaveLianClick();
    void btnCalibrateClick();
    void tmrAutoHideMsgTimer();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildBaseTab();
    QWidget *buildLianTab();
    void LoadPrintSetting();
    void choosePicture(QString &path, QLineEdit *edit, QLabel *preview);
    void showCaptionMessage(const QString &text);
    void updateLianBoxes();

    // Image path last loaded from the settings row or chosen in the file dialog; choosePicture
    // updates it in place and opens its dialog in this path's folder.
    QString FLogo;
    QString FQRCode;
    QTimer *tmrAutoHideMsg = nullptr;
    // Timer ticks left before the caption returns to plain text; it starts at 5 and is set back to
    // 5 after each restore.
    int m_countdown = 5;
};
