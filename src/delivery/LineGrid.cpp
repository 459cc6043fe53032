#include "delivery/LineGrid.h"

#include "store/Lookups.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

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

TLineDelegate::TLineDelegate(TLineGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget *TLineDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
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
        box->view()->installEventFilter(const_cast<TLineDelegate *>(this));
        editor = box;
    } else {
        auto *edit = new QLineEdit(parent);
        if (column == TLineGrid::ColNum || column == TLineGrid::ColPrice) {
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
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const QSignalBlocker blocker(box);
        box->setEditText(text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->setText(text);
    }
}

void TLineDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor))
        model->setData(index, box->currentText());
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, edit->text());
}

bool TLineDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QAbstractItemView *>(watched))
        Q_EMIT m_grid->dropDownKeyPressed(static_cast<QKeyEvent *>(event)->key());
    return QStyledItemDelegate::eventFilter(watched, event);
}
