/*
 * Translates a window's texts into the current language, then runs ApplyAccessibility so that
 * accessible names follow the new texts. ApplyLanguage walks every descendant widget except those
 * marked noTranslate. translateWidget changes each widget's own texts according to its kind. The
 * actions of the window and of every widget are gathered into one list without duplicates, so each
 * action is translated exactly once, after the walk. A combo box changes its items only after
 * TranslateItemsOf has set its property.
 */
#include "widgets/ApplyLanguage.h"

#include "config/LanguageHelper.h"
#include "widgets/Accessibility.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>

namespace {

// Name of the dynamic property that TranslateItemsOf sets; translateWidget changes a combo box's
// items only when this property reads true.
const char *const kTranslateItems = "translateItems";

bool skipped(const QObject *object)
{
    return object->property("noTranslate").toBool();
}

void translateHeader(const TTranslator &tr, QAbstractItemView *view, Qt::Orientation orientation)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const int count = orientation == Qt::Horizontal ? model->columnCount() : 0;
    for (int i = 0; i < count; ++i) {
        const QString text = model->headerData(i, orientation).toString();
        if (!text.isEmpty())
            model->setHeaderData(i, orientation, tr.translate(text));
    }
}

void translateAction(const TTranslator &tr, QAction *action)
{
    if (action->isSeparator() || action->text().isEmpty() || skipped(action))
        return;
    action->setText(tr.translate(action->text()));
}

void translateWidget(const TTranslator &tr, QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w)) {
        // setText on a QLabel replaces a shown pixmap, so a label that holds a picture keeps its
        // text.
        if (!label->text().isEmpty() && label->pixmap().isNull())
            label->setText(tr.translate(label->text()));
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        if (!button->text().isEmpty())
            button->setText(tr.translate(button->text()));
        if (!button->toolTip().isEmpty())
            button->setToolTip(tr.translate(button->toolTip()));
    } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
        group->setTitle(tr.translate(group->title()));
    } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, tr.translate(tabs->tabText(i)));
    } else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
        translateHeader(tr, view, Qt::Horizontal);
    } else if (auto *box = qobject_cast<QComboBox *>(w); box && box->property(kTranslateItems).toBool()) {
        for (int i = 0; i < box->count(); ++i)
            box->setItemText(i, tr.translate(box->itemText(i)));
    }
}

} // namespace

void TranslateItemsOf(QComboBox *box)
{
    box->setProperty(kTranslateItems, true);
}

void ApplyLanguage(QWidget *window)
{
    // A window marked noTranslate is left whole: its title, its widgets and the accessibility pass
    // are all skipped.
    if (!window || skipped(window))
        return;
    const TTranslator tr;
    if (!window->windowTitle().isEmpty())
        window->setWindowTitle(tr.translate(window->windowTitle()));
    // Menus list their items and submenus as actions; an action can be listed by
    // several widgets, so each is translated once.
    QList<QAction *> actions = window->actions();
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *w : children) {
        // findChildren already lists every descendant, so skipping a marked widget leaves out only
        // its own texts and actions; the widgets inside it are still translated.
        if (skipped(w))
            continue;
        translateWidget(tr, w);
        for (QAction *action : w->actions())
            if (!actions.contains(action))
                actions.append(action);
    }
    for (QAction *action : actions)
        translateAction(tr, action);
    // Names read by screen readers follow the texts just given.
    ApplyAccessibility(window);
}
