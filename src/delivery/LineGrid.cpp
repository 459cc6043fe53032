#include "delivery/LineGrid.h"

#include "delivery/DeliveryNote.h"
#include "store/Lookups.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {

bool isTypedColumn(int column)
{
    return column != TLineGrid::ColNo && column != TLineGrid::ColSubTotal && column < TLineGrid::ColumnCount;
}

bool isNumberColumn(int column)
{
    return column == TLineGrid::ColNum || column == TLineGrid::ColPrice;
}

} // namespace

TLineGrid::TLineGrid(QWidget *parent) : QTableWidget(LineCount, ColumnCount, parent)
{
    setItemDelegate(new TLineDelegate(this));
}

void TLineGrid::finishEditing()
{
    if (m_editor && state() == QAbstractItemView::EditingState) {
        commitData(m_editor);
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
    }
}

QLineEdit *TLineGrid::openLineEditor() const
{
    return state() == QAbstractItemView::EditingState ? qobject_cast<QLineEdit *>(m_editor.data()) : nullptr;
}

int TLineGrid::firstBlankRow() const
{
    for (int row = 0; row < LineCount; ++row) {
        bool blank = true;
        for (int column = ColProduct; column < ColumnCount && blank; ++column)
            blank = !item(row, column) || item(row, column)->text().trimmed().isEmpty();
        if (blank)
            return row;
    }
    return LineCount - 1;
}

void TLineGrid::editCell(int row, int column)
{
    if (currentRow() == row && currentColumn() == column) {
        if (state() != QAbstractItemView::EditingState)
            edit(model()->index(row, column));
    } else {
        setCurrentCell(row, column); // the editor opens on the change of cell
    }
    if (QLineEdit *edit = openLineEditor())
        edit->selectAll();
}

QModelIndex TLineGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction != MoveNext && cursorAction != MovePrevious)
        return QTableWidget::moveCursor(cursorAction, modifiers);
    // Tab skips the line numbers and the computed amount, and wraps to the next row.
    int row = qMax(currentRow(), 0);
    int column = currentColumn();
    const int step = cursorAction == MoveNext ? 1 : -1;
    do {
        column += step;
        if (column >= ColumnCount) {
            column = ColProduct;
            ++row;
        } else if (column <= ColNo) {
            column = ColRemark;
            --row;
        }
    } while (!isTypedColumn(column));
    if (row < 0 || row >= LineCount)
        return QModelIndex();
    return model()->index(row, column);
}

void TLineGrid::focusInEvent(QFocusEvent *event)
{
    QTableWidget::focusInEvent(event);
    // Tabbing in from the customer boxes lands where the next line is typed.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        editCell(firstBlankRow(), ColProduct);
}

TLineDelegate::TLineDelegate(TLineGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget *TLineDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                     const QModelIndex &index) const
{
    const int row = index.row();
    const int column = index.column();
    QWidget *editor = nullptr;
    if (column == TLineGrid::ColUnit || column == TLineGrid::ColRemark) {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        // Reloaded every time, so names added meanwhile are offered.
        box->addItems(column == TLineGrid::ColUnit ? GetProductUnitList() : GetRemarkList());
        editor = box;
    } else {
        auto *edit = new QLineEdit(parent);
        if (isNumberColumn(column)) {
            // Digits, one decimal point and a leading minus: what users type into numbers.
            static const QRegularExpression number(QStringLiteral("-?[0-9]*\\.?[0-9]*"));
            edit->setValidator(new QRegularExpressionValidator(number, edit));
        }
        connect(edit, &QLineEdit::textEdited, m_grid, [this, row, column](const QString &text) {
            if (QTableWidgetItem *item = m_grid->item(row, column))
                item->setText(text);
            else
                m_grid->setItem(row, column, new QTableWidgetItem(text));
            Q_EMIT m_grid->cellTextEdited(row, column, text);
        });
        editor = edit;
    }
    m_grid->m_editor = editor;
    return editor;
}

void TLineDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The cell follows the editor on every keystroke and the view then hands the
    // cell back here; rewriting an equal text would throw the cursor to the end.
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        if (box->currentText() != text) {
            const QSignalBlocker blocker(box);
            box->setEditText(text);
        }
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        if (edit->text() != text)
            edit->setText(text);
    }
}

void TLineDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    QString text;
    if (auto *box = qobject_cast<QComboBox *>(editor))
        text = box->currentText();
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        text = edit->text();
    else
        return;
    // A number left shows what is stored: rounded to hundredths.
    if (index.column() == TLineGrid::ColNum)
        text = NormalizedQuantityText(text);
    else if (index.column() == TLineGrid::ColPrice)
        text = NormalizedPriceText(text);
    if (model->data(index, Qt::EditRole).toString() != text)
        model->setData(index, text);
}

bool TLineDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(watched);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Let the editor see the key first, then commit and close, but only
            // while the editor still lives: the program may close it meanwhile.
            QTimer::singleShot(0, editor, [this, editor] {
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
            });
            return false;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
