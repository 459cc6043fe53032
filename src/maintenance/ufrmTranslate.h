#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QPushButton;
class QTableView;
class TTranslationModel;

// "自定义文字": the custom texts of the current language, edited in a grid.
class TfrmTranslate : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmTranslate(QWidget *parent = nullptr);

    QLabel *lbl1 = nullptr;
    QPushButton *btnRefresh = nullptr;
    QTableView *sg = nullptr;
    QAction *actRestore = nullptr; // the double-click, for the keyboard and the context menu

public Q_SLOTS:
    void btnRefreshClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void sgDblClickCell(const QModelIndex &index);
    void showWriteFailure(const QString &reason);

    TTranslationModel *m_model = nullptr;
};
