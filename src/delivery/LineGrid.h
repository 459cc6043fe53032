#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>

// The editor's line grid: per-column editors whose text reaches the cell on every
// keystroke, so searches and amounts follow typing.
class TLineGrid : public QTableWidget
{
    Q_OBJECT
public:
    enum Column { ColNo = 0, ColProduct, ColUnit, ColNum, ColPrice, ColSubTotal, ColRemark, ColumnCount };
    static constexpr int LineCount = 50;

    explicit TLineGrid(QWidget *parent = nullptr);

    // Ends an open cell editor, keeping what it holds in the cell.
    void finishEditing();

Q_SIGNALS:
    void cellTextEdited(int row, int column, const QString &text);
    void dropDownKeyPressed(int key); // a key in an open drop-down list of a cell editor

private:
    friend class TLineDelegate;
    QPointer<QWidget> m_editor;
};

class TLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TLineDelegate(TLineGrid *grid);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TLineGrid *m_grid;
};
