#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// "关于": the program's name, its version, the data folder in use and the
// licence. Enter, Escape or "确定" close it.
class TfrmAbout : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QLabel *imgLogo = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDataDir = nullptr;
    QPushButton *btnOK = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
