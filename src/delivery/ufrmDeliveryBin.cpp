/*
 * Shows the deleted delivery notes in a read-only table and lets an administrator restore a
 * selection or empty the bin. BindBin refills the table from BinnedNotes each time the window is
 * shown and after each action, storing each note's bin ID on its number cell; selectedBinIDs reads
 * those IDs back for RestoreBinnedNotes. Restored notes are announced through notesRestored. Notes
 * whose number another note now uses stay in the bin, and the user is told which.
 */
#include "delivery/ufrmDeliveryBin.h"

#include "common/StoredDate.h"
#include "config/LanguageHelper.h"
#include "delivery/DeliveryBin.h"
#include "store/Messages.h"
#include "users/CurrentUser.h"
#include "widgets/ApplyLanguage.h"
#include "widgets/StatusLabel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { ColDeliveryNO, ColDate, ColCustomer, ColTotal, ColDeletedBy, ColDeletedAt, ColumnCount };

// Cells can be selected but not edited.
QTableWidgetItem *cellItem(const QString &text, Qt::Alignment alignment = Qt::AlignCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// True means the action is refused and the caller must stop; the hint has already been shown.
bool refuseUnlessAdministrator()
{
    if (CurrentUserIsAdministrator())
        return false;
    MsgHint(CustomText(QStringLiteral("只有管理员才能还原或清空回收站！")));
    return true;
}

} // namespace

TfrmDeliveryBin::TfrmDeliveryBin(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDeliveryBin"));
    setWindowTitle(QStringLiteral("回收站"));
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(860, 480);

    sgBin = new QTableWidget(0, ColumnCount, this);
    sgBin->setObjectName(QStringLiteral("sgBin"));
    sgBin->setHorizontalHeaderLabels({QStringLiteral("送货单号"), QStringLiteral("送货日期"),
                                      QStringLiteral("客户名称"), QStringLiteral("总金额"),
                                      QStringLiteral("删除人"), QStringLiteral("删除时间")});
    const QList<int> widths = {130, 150, 200, 90, 90, 150};
    for (int c = 0; c < widths.size(); ++c)
        sgBin->setColumnWidth(c, widths[c]);
    sgBin->horizontalHeader()->setStretchLastSection(true);
    sgBin->verticalHeader()->setVisible(false);
    sgBin->verticalHeader()->setDefaultSectionSize(30);
    sgBin->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be chosen, and restore takes all of them at once.
    sgBin->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sgBin->setEditTriggers(QAbstractItemView::NoEditTriggers);

    btnRestore = new QPushButton(QStringLiteral("还原选中送货单"), this);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    btnEmpty = new QPushButton(QStringLiteral("清空回收站"), this);
    btnEmpty->setObjectName(QStringLiteral("btnEmpty"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    lblMsg = new TStatusLabel(QStringLiteral("提示:"), true, this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblMsg, 1);
    for (QPushButton *b : {btnRestore, btnEmpty, btnClose})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sgBin, 1);
    layout->addLayout(buttons);

    connect(btnRestore, &QPushButton::clicked, this, &TfrmDeliveryBin::btnRestoreClick);
    connect(btnEmpty, &QPushButton::clicked, this, &TfrmDeliveryBin::btnEmptyClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // A double click restores the whole current selection, not only the clicked row.
    connect(sgBin, &QTableWidget::itemDoubleClicked, this, &TfrmDeliveryBin::btnRestoreClick);
    ApplyLanguage(this);
}

void TfrmDeliveryBin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The table is refilled on every show, so it reflects notes deleted while the window was
    // hidden.
    BindBin();
    sgBin->setFocus();
}

void TfrmDeliveryBin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && sgBin->hasFocus())
        btnRestoreClick();
    else
        QWidget::keyPressEvent(event);
}

void TfrmDeliveryBin::BindBin()
{
    bool ok = false;
    const QList<TBinnedNote> notes = BinnedNotes(&ok);
    // If the read fails, the table keeps its last contents.
    if (!ok)
        return;
    // Setting the count to zero first drops every old item before the new rows are made.
    sgBin->setRowCount(0);
    sgBin->setRowCount(int(notes.size()));
    for (int r = 0; r < notes.size(); ++r) {
        const TBinnedNote &n = notes[r];
        auto *number = cellItem(n.DeliveryNO);
        // The bin ID is stored on the number cell, and selectedBinIDs reads it from this column
        // only.
        number->setData(Qt::UserRole, n.BinID);
        sgBin->setItem(r, ColDeliveryNO, number);
        sgBin->setItem(r, ColDate, cellItem(ListDateText(n.DeliveryDate)));
        sgBin->setItem(r, ColCustomer, cellItem(n.CustomerName, Qt::AlignLeft | Qt::AlignVCenter));
        sgBin->setItem(r, ColTotal, cellItem(n.TotalMoney.text(), Qt::AlignRight | Qt::AlignVCenter));
        sgBin->setItem(r, ColDeletedBy, cellItem(n.DeletedBy));
        sgBin->setItem(r, ColDeletedAt, cellItem(ListDateText(n.DeletedAt)));
    }
    if (!notes.isEmpty())
        sgBin->selectRow(0);
    // With an empty bin, both actions are disabled.
    btnEmpty->setEnabled(!notes.isEmpty());
    btnRestore->setEnabled(!notes.isEmpty());
}

QList<qint64> TfrmDeliveryBin::selectedBinIDs() const
{
    QList<qint64> ids;
    // Each selected row yields one ID, read from the hidden data of its number cell.
    for (const QModelIndex &row : sgBin->selectionModel()->selectedRows(ColDeliveryNO))
        ids.append(row.data(Qt::UserRole).toLongLong());
    return ids;
}

void TfrmDeliveryBin::btnRestoreClick()
{
    if (refuseUnlessAdministrator())
        return;
    const QList<qint64> ids = selectedBinIDs();
    if (ids.isEmpty()) {
        lblMsg->showMessage(CustomText(QStringLiteral("请先选择要还原的送货单。")));
        return;
    }
    const TBinRestoreResult result = RestoreBinnedNotes(ids);
    if (!result.ok)
        return; // the store has shown why; the bin is as it was
    // The table is rebound before the messages, so it already shows what is left.
    BindBin();
    if (!result.restored.isEmpty()) {
        lblMsg->showMessage(CustomText(QStringLiteral("已还原 %1 张送货单")).arg(result.restored.size()));
        // Only the notes actually restored are passed on.
        Q_EMIT notesRestored(result.restored);
    }
    // Notes whose number is already used were not restored; all their numbers are listed together
    // in one hint.
    if (!result.numberTaken.isEmpty())
        MsgHint(CustomText(QStringLiteral("送货单号 %1 已被其他送货单使用，这些送货单仍在回收站中。"))
                    .arg(result.numberTaken.join(QStringLiteral("、"))));
}

void TfrmDeliveryBin::btnEmptyClick()
{
    if (refuseUnlessAdministrator())
        return;
    // With nothing to delete, no confirmation is asked.
    if (sgBin->rowCount() == 0)
        return;
    if (!MsgConfirm(CustomText(QStringLiteral("将永久删除回收站中的 %1 张送货单，删除后不能恢复！\r\r"
                                              "选【是】继续删除，选【否】取消操作"))
                        .arg(sgBin->rowCount())))
        return;
    // The table is rebuilt whether or not emptying succeeded, so it matches the store either way.
    if (EmptyBin())
        lblMsg->showMessage(CustomText(QStringLiteral("回收站已清空")));
    BindBin();
}
