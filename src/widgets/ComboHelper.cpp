/*
 * Fills combo boxes from a query or from the stored name lists, sets their selection, and builds
 * the refresh button placed beside a name box. SetComboBoxItemIndex and BindNameCombo block the
 * box's signals while they work, so change handlers do not run. fillNames keeps the old items when
 * the new list is empty.
 */
#include "widgets/ComboHelper.h"

#include "store/ADOHelper.h"
#include "store/Lookups.h"

#include <QComboBox>
#include <QIcon>
#include <QSignalBlocker>
#include <QSqlRecord>
#include <QToolButton>

int BindComboBox1(QComboBox *box, const QString &sql, const QString &column, const QVariantList &params)
{
    QSqlQuery query = GetQuery(sql, params);
    // A statement that did not run returns 0 with the old items untouched. It is reported here
    // only when no connection can be made.
    if (!query.isActive()) {
        if (!CanConnect())
            ReportDbError(QStringLiteral("BindComboBox1"),
                          QSqlError(QStringLiteral("database is not open"), {}, QSqlError::ConnectionError));
        return 0;
    }
    const int field = query.record().indexOf(column);
    if (field < 0) {
        ReportDbError(QStringLiteral("BindComboBox1"),
                      QSqlError(QStringLiteral("no such column: ") + column, {}, QSqlError::StatementError));
        return 0;
    }
    QStringList items;
    while (query.next())
        items.append(query.value(field).toString());
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(items.isEmpty() ? -1 : 0);
    return static_cast<int>(items.size());
}

void SetComboBoxItemIndex(QComboBox *box, const QString &text)
{
    const QSignalBlocker blocker(box);
    int index = -1;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == text) {
            index = i;
            break;
        }
    }
    // Example: with items "A" and "B", the text "C" selects "A", while "" selects nothing and, on
    // an editable box, also clears the typed text.
    if (index < 0 && !text.isEmpty() && box->count() > 0)
        index = 0;
    box->setCurrentIndex(index);
    if (index < 0 && box->isEditable())
        box->setEditText(QString());
}

void BindNameCombo(TNameList list, QComboBox *box)
{
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(NewestNames(list));
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

namespace {

void fillNames(QComboBox *box, const QStringList &names)
{
    // Example: when no names are read and the box holds 3 items, the 3 items stay and only the
    // selection is cleared.
    if (!names.isEmpty() || box->count() == 0) {
        box->clear();
        box->addItems(names);
    }
    box->setCurrentIndex(-1);
}

} // namespace

void BindCustomerNameCombo(QComboBox *box)
{
    fillNames(box, AllCustomerNames());
}

void BindRealNameCombo(QComboBox *box)
{
    fillNames(box, AllRealNames());
}

QToolButton *RefreshPicture(QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(QStringLiteral(":/icons/refresh.svg")));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setToolTip(QStringLiteral("刷新"));
    button->setAccessibleName(QStringLiteral("刷新"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("noTranslate", true); // a picture: its hint keeps its text
    return button;
}
