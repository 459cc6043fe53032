#pragma once

#include <QWidget>

class QPushButton;
class QTableWidget;

// "设计打印模板": the templates of Data/Template; a double-click opens one in the designer.
class TfrmTemplate : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmTemplate(QWidget *parent = nullptr);

    QTableWidget *sg = nullptr;
    QPushButton *btnOpenFolder = nullptr;
    QPushButton *btnRefresh = nullptr;

public Q_SLOTS:
    void btnRefreshClick();
    void btnOpenFolderClick();
    void sgDblClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
