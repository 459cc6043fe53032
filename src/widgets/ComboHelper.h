#pragma once

#include "store/NameLists.h"

#include <QString>
#include <QVariantList>

class QComboBox;
class QToolButton;
class QWidget;

// Fills a combo box with one column of a query, in the order the statement
// returns the rows, and selects the first item. Answers the number of rows,
// 0 on failure (the old items are kept when the statement cannot run).
int BindComboBox1(QComboBox *box, const QString &sql, const QString &column, const QVariantList &params = {});

// Selects the first item whose text equals the text exactly. No match: a
// non-empty text selects the first item, an empty text clears the selection.
// Change handlers of the box do not run.
void SetComboBoxItemIndex(QComboBox *box, const QString &text);

// The 30 newest names of a name list, none chosen: the box shows no text.
// Change handlers of the box do not run.
void BindNameCombo(TNameList list, QComboBox *box);

// Every customer name / every user's full name, none chosen. When the names
// cannot be read the box keeps its items.
void BindCustomerNameCombo(QComboBox *box);
void BindRealNameCombo(QComboBox *box);

// The 16 × 16 refresh picture beside a name box: hint "刷新", no keyboard focus.
QToolButton *RefreshPicture(QWidget *parent, const QString &name);
