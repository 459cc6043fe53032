#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>

class QLineEdit;

// The editor's line grid: per-column editors whose text reaches the cell on every
// keystroke, so searches and amounts follow typing. Tab walks the cells a user
// types into (product, unit, quantity, price, remark) and on to the next row.
class TLineGrid : public QTableWidget
{
    Q_OBJECT
public:
    enum Column { ColNo = 0, ColProduct, ColUnit, ColNum, ColPrice, ColSubTotal, ColRemark, ColumnCount };
    static constexpr int LineCount = 50;

    explicit TLineGrid(QWidget *parent = nullptr);

    // Ends an open cell editor, keeping what it holds in the cell.
    void finishEditing();
    // The text editor open in a cell, or nothing.
    QLineEdit *openLineEditor() const;
    // The first row with nothing typed into it (the last row when all are used).
    int firstBlankRow() const;
    // Makes the cell current and opens its editor with the text selected.
    void editCell(int row, int column);

Q_SIGNALS:
    void cellTextEdited(int row, int column, const QString &text);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    friend class TLineDelegate;
    QPointer<QWidget> m_editor;
};

class TLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TLineDelegate(TLineGrid *grid);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TLineGrid *m_grid;
};
