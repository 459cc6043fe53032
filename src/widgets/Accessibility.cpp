#include "widgets/Accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// The accessible name this pass gave a widget, so a later pass (after a change
// of language) may give it again; a name the window set itself stays.
const char *const kAutoName = "accessibleNameFromPass";
const char *const kKeepTabOrder = "keepTabOrder";
const char *const kOwnTabOrder = "accessibilityOwnTabOrder";
const char *const kStackWatched = "accessibilityStackWatched";
const char *const kPending = "accessibilityPending";

// The longest text read as the caption of a field; longer texts are notes.
constexpr int kMaxCaptionLength = 40;
// How far a field may lie from its caption: to the right, and below (in label heights).
constexpr int kMaxGapRight = 300;
constexpr int kMaxRowsBelow = 2;
// Widgets that touch or overlap by this much still count as side by side.
constexpr int kSlack = 2;

bool isPicture(const QLabel *label)
{
    return label->text().isEmpty() && !label->pixmap().isNull();
}

// What a screen reader says for the widget now (its name, its caption, the
// title of its group box).
QString spokenName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

QRect rectIn(const QWidget *w, const QWidget *window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

QString stripAccelerator(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove('&');
    text.replace(QChar(0x01), QChar('&'));
    return text;
}

// "btnOnlyAdd" → "Only add"; "imgExit" → "Exit".
QString nameFromObjectName(const QWidget *w)
{
    QString name = w->objectName();
    int start = 0;
    while (start < name.size() && name[start].isLower())
        ++start;
    if (start < name.size())
        name = name.mid(start);
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className()).mid(1);
    QString words;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == '_') {
            words += ' ';
        } else if (c.isUpper() && i > 0 && !name[i - 1].isUpper()) {
            words += ' ';
            words += c.toLower();
        } else {
            words += c;
        }
    }
    return words.simplified();
}

bool namedByPass(const QWidget *w)
{
    const QString given = w->property(kAutoName).toString();
    return !given.isEmpty() && w->accessibleName() == given;
}

void giveName(QWidget *w, const QString &name)
{
    if ((!w->accessibleName().isEmpty() && !namedByPass(w)) || name.isEmpty())
        return;
    w->setAccessibleName(name);
    w->setProperty(kAutoName, name);
}

// Buttons and pictures without a text are read by their tool tip, else by what
// their object name says.
void nameButtonsAndPictures(QWidget *window)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (InsideCompoundWidget(button, window) || !stripAccelerator(button->text()).trimmed().isEmpty())
            continue;
        const QString tip = button->toolTip().trimmed();
        giveName(button, tip.isEmpty() ? nameFromObjectName(button) : tip);
    }
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!isPicture(label) || InsideCompoundWidget(label, window))
            continue;
        const QString tip = label->toolTip().trimmed();
        giveName(label, tip.isEmpty() ? nameFromObjectName(label) : tip);
    }
}

QString captionOf(const QLabel *label)
{
    QString text = stripAccelerator(label->text()).simplified();
    while (text.endsWith(':') || text.endsWith(QChar(0xFF1A)))
        text.chop(1);
    return text.trimmed();
}

bool isCaption(const QLabel *label)
{
    if (label->buddy() || isPicture(label) || label->textFormat() == Qt::RichText)
        return false;
    const QString text = label->text();
    return !text.trimmed().isEmpty() && !text.contains('\n') && text.size() <= kMaxCaptionLength &&
           !Qt::mightBeRichText(text);
}

// What a caption could stand beside: fields, buttons, labels and compounds,
// not the containers that hold them.
QList<QWidget *> neighbours(QWidget *window)
{
    QList<QWidget *> result;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(window) || InsideCompoundWidget(w, window))
            continue;
        bool container = false;
        if (!IsCompoundWidget(w) && !IsFieldWidget(w) && !qobject_cast<QAbstractButton *>(w) &&
            !qobject_cast<QLabel *>(w)) {
            for (QWidget *child : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (!child->isWindow() && child->isVisibleTo(window)) {
                    container = true;
                    break;
                }
        }
        if (!container)
            result << w;
    }
    return result;
}

void pairCaptions(QWidget *window)
{
    const QList<QWidget *> around = neighbours(window);
    QSet<const QWidget *> named;
    QList<QLabel *> captions;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->buddy())
            named.insert(label->buddy());
        else if (!InsideCompoundWidget(label, window) && label->isVisibleTo(window) && isCaption(label))
            captions << label;
    }
    for (QLabel *label : captions) {
        const QRect l = rectIn(label, window);
        const int middle = l.center().y();
        QWidget *right = nullptr;
        QWidget *below = nullptr;
        QRect rightRect, belowRect;
        for (QWidget *w : around) {
            if (w == label)
                continue;
            const QRect r = rectIn(w, window);
            if (r.top() <= middle && middle <= r.bottom() && r.left() >= l.right() - kSlack &&
                r.left() - l.right() <= kMaxGapRight && (!right || r.left() < rightRect.left())) {
                right = w;
                rightRect = r;
            }
            if (r.top() >= l.bottom() - kSlack && r.left() < l.right() && r.right() > l.left() &&
                r.top() - l.bottom() <= kMaxRowsBelow * std::max(l.height(), 12) &&
                (!below || r.top() < belowRect.top())) {
                below = w;
                belowRect = r;
            }
        }
        QWidget *field = right && IsFieldWidget(right)   ? right
                         : below && IsFieldWidget(below) ? below
                                                         : nullptr;
        if (!field || named.contains(field))
            continue;
        label->setBuddy(field);
        named.insert(field);
        // A screen reader finds a buddy among the field's siblings only.
        if (field->parentWidget() != label->parentWidget())
            giveName(field, captionOf(label));
    }
    // A field no caption names is read by its tool tip, else by its object name.
    for (QWidget *w : around)
        if (IsFieldWidget(w) && !named.contains(w) && (namedByPass(w) || spokenName(w).isEmpty())) {
            const QString tip = w->toolTip().trimmed();
            giveName(w, tip.isEmpty() ? nameFromObjectName(w) : tip);
        }
    // Names given from a caption follow its text (after a change of language).
    for (QLabel *label : window->findChildren<QLabel *>())
        if (QWidget *field = label->buddy(); field && namedByPass(field))
            giveName(field, captionOf(label));
}

bool takesTab(const QWidget *w, const QWidget *window)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && !w->isWindow() &&
           w->isVisibleTo(window);
}

bool holdsTabStop(const QWidget *w, const QWidget *window)
{
    if (takesTab(w, window))
        return true;
    if (IsCompoundWidget(w))
        return false;
    for (const QWidget *child : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child->isVisibleTo(window) && holdsTabStop(child, window))
            return true;
    return false;
}

struct TPlaced
{
    QRect rect;
    QWidget *widget;
};

// Splits into runs that do not overlap along one axis (rows when vertical).
QList<QList<TPlaced>> runs(QList<TPlaced> items, bool vertical)
{
    const auto start = [vertical](const TPlaced &p) { return vertical ? p.rect.top() : p.rect.left(); };
    const auto end = [vertical](const TPlaced &p) { return vertical ? p.rect.bottom() : p.rect.right(); };
    std::stable_sort(items.begin(), items.end(),
                     [&](const TPlaced &a, const TPlaced &b) { return start(a) < start(b); });
    QList<QList<TPlaced>> result;
    int reach = 0;
    for (const TPlaced &item : items) {
        if (result.isEmpty() || start(item) >= reach - kSlack) {
            result.append({item});
            reach = end(item);
        } else {
            result.last().append(item);
            reach = std::max(reach, end(item));
        }
    }
    return result;
}

// Reading order: cut into rows where nothing spans the gap, each row into
// columns the same way, and so on; what cannot be cut goes top, then left.
void readingOrder(const QList<TPlaced> &items, QList<QWidget *> &out)
{
    if (items.size() <= 1) {
        for (const TPlaced &p : items)
            out << p.widget;
        return;
    }
    for (bool vertical : {true, false}) {
        const QList<QList<TPlaced>> parts = runs(items, vertical);
        if (parts.size() > 1) {
            for (const QList<TPlaced> &part : parts)
                readingOrder(part, out);
            return;
        }
    }
    QList<TPlaced> rest = items;
    std::stable_sort(rest.begin(), rest.end(), [](const TPlaced &a, const TPlaced &b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    for (const TPlaced &p : rest)
        out << p.widget;
}

// Whether the window set the order of this container's stops itself: Qt's own
// order is the order the widgets were made in, so a chain that visits the
// container's children otherwise was chosen, and is kept. Decided the first
// time the container is seen, before this pass changes anything.
bool ordersItself(QWidget *container, QWidget *window, const QList<QWidget *> &chain)
{
    const QVariant decided = container->property(kOwnTabOrder);
    if (decided.isValid())
        return decided.toBool();
    int previous = -1;
    int counted = 0;
    bool own = false;
    for (QWidget *child : container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || !child->isVisibleTo(window) || !holdsTabStop(child, window))
            continue;
        int first = -1;
        for (int i = 0; i < chain.size() && first < 0; ++i)
            if (chain[i] == child || child->isAncestorOf(chain[i]))
                first = i;
        if (first < 0)
            continue;
        ++counted;
        if (first < previous)
            own = true;
        previous = first;
    }
    if (counted >= 2)
        container->setProperty(kOwnTabOrder, own);
    return own;
}

void collectTabStops(QWidget *container, QWidget *window, const QList<QWidget *> &chain,
                     QList<QWidget *> &out)
{
    if (container->property(kKeepTabOrder).toBool() || ordersItself(container, window, chain)) {
        for (QWidget *w : chain)
            if (container->isAncestorOf(w) && takesTab(w, window) && !InsideCompoundWidget(w, window))
                out << w;
        return;
    }
    QList<TPlaced> items;
    for (QWidget *child : container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child->isVisibleTo(window) && holdsTabStop(child, window))
            items.append({child->geometry(), child});
    QList<QWidget *> ordered;
    readingOrder(items, ordered);
    for (QWidget *w : ordered) {
        if (takesTab(w, window))
            out << w;
        if (!IsCompoundWidget(w))
            collectTabStops(w, window, chain, out);
    }
}

void orderTabs(QWidget *window)
{
    QList<QWidget *> chain;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        chain << w;
    QList<QWidget *> stops;
    collectTabStops(window, window, chain, stops);
    if (stops.isEmpty())
        return;
    // The first stop right after the window, so that it has the keyboard first:
    // Qt moves a widget only behind one that takes focus, so the window does for
    // a moment. Then each stop behind the one before it.
    const Qt::FocusPolicy policy = window->focusPolicy();
    if (!(policy & Qt::TabFocus))
        window->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(window, stops.first());
    window->setFocusPolicy(policy);
    for (int i = 0; i + 1 < stops.size(); ++i)
        QWidget::setTabOrder(stops[i], stops[i + 1]);
}

void arrangeLater(QWidget *window)
{
    if (!window || window->property(kPending).toBool())
        return;
    window->setProperty(kPending, true);
    QTimer::singleShot(0, window, [target = QPointer<QWidget>(window)] {
        if (!target)
            return;
        target->setProperty(kPending, false);
        if (target->isVisible())
            ArrangeForAccessibility(target);
    });
}

// A page of a tab or stack is laid out only when it is first shown.
void watchStacks(QWidget *window)
{
    for (QStackedWidget *stack : window->findChildren<QStackedWidget *>()) {
        if (stack->property(kStackWatched).toBool())
            continue;
        stack->setProperty(kStackWatched, true);
        QObject::connect(stack, &QStackedWidget::currentChanged, stack,
                         [stack](int) { arrangeLater(stack->window()); });
    }
}

class TAccessibilityWatcher : public QObject
{
public:
    explicit TAccessibilityWatcher(QWidget *watched) : QObject(watched)
    {
        setObjectName(QStringLiteral("accessibilityWatcher"));
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow())
                ArrangeForAccessibility(w);
            else
                arrangeLater(w->window()); // its window may not be laid out yet
        }
        return false;
    }
};

// Grids and text boxes keep Tab for moving between their cells or for typing
// it; Ctrl+Tab and Ctrl+Shift+Tab leave them for the next or previous stop, so
// the keyboard never stays caught in one.
class TLeaveWithCtrlTab : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!tab || !(key->modifiers() & Qt::ControlModifier))
            return false;
        QWidget *keeper = tabKeeper(static_cast<QWidget *>(watched));
        if (!keeper)
            return false;
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        QWidget *window = keeper->window();
        for (QWidget *w = forward ? keeper->nextInFocusChain() : keeper->previousInFocusChain();
             w && w != keeper; w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
            if (keeper->isAncestorOf(w) || w == window || !w->isEnabled() || !w->isVisibleTo(window) ||
                (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy())
                continue;
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return false;
    }

private:
    // The grid or text box that keeps Tab and holds the widget (a cell's editor).
    static QWidget *tabKeeper(QWidget *w)
    {
        for (; w && !w->isWindow(); w = w->parentWidget()) {
            if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->tabKeyNavigation())
                return view;
            if (auto *text = qobject_cast<QTextEdit *>(w); text && !text->tabChangesFocus())
                return text;
            if (auto *plain = qobject_cast<QPlainTextEdit *>(w); plain && !plain->tabChangesFocus())
                return plain;
        }
        return nullptr;
    }
};

} // namespace

// A widget that is one stop for Tab and one thing for a screen reader, whatever
// widgets it is made of inside.
bool IsCompoundWidget(const QWidget *w)
{
    if (qobject_cast<const QScrollArea *>(w))
        return false;
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QTabBar *>(w);
}

bool InsideCompoundWidget(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (IsCompoundWidget(p))
            return true;
    return false;
}

// What a caption can name: somewhere the user types or chooses a value.
bool IsFieldWidget(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w);
}

void ApplyAccessibility(QWidget *window)
{
    if (!window)
        return;
    static QPointer<QObject> leaveWithCtrlTab;
    if (!leaveWithCtrlTab && qApp) {
        leaveWithCtrlTab = new TLeaveWithCtrlTab(qApp);
        qApp->installEventFilter(leaveWithCtrlTab);
    }
    nameButtonsAndPictures(window);
    watchStacks(window);
    if (!window->findChild<QObject *>(QStringLiteral("accessibilityWatcher"), Qt::FindDirectChildrenOnly))
        new TAccessibilityWatcher(window);
    if (window->isVisible())
        ArrangeForAccessibility(window->window());
}

void ArrangeForAccessibility(QWidget *window)
{
    if (!window)
        return;
    nameButtonsAndPictures(window);
    watchStacks(window);
    pairCaptions(window);
    orderTabs(window);
}

bool KeepsOwnTabOrder(const QWidget *container)
{
    return container &&
           (container->property(kKeepTabOrder).toBool() || container->property(kOwnTabOrder).toBool());
}
