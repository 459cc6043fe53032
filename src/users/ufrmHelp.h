#pragma once

#include <QWidget>

class QLabel;

// "使用说明": what ordinary users and administrators may do. A click anywhere
// on it, Escape or Enter closes it.
class TfrmHelp : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmHelp(QWidget *parent = nullptr);

    QLabel *lblMsg = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormClick();
};
