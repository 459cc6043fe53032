#pragma once

class QWidget;

// Makes a window readable by a screen reader and usable with Tab alike, without
// each window spelling it out:
//  - a label that names a field (the field to its right on the same row, or
//    right below it) becomes that field's buddy when the field has none;
//  - a button, tool button or picture without text gets an accessible name:
//    its tool tip, else one made from its object name;
//  - the tab order follows what the user sees: within each container rows top
//    to bottom, and left to right within a row (a column beside a tall grid is
//    read as a column).
//  - Ctrl+Tab (Ctrl+Shift+Tab) leaves a grid or text box that keeps Tab for
//    itself, to the next (previous) stop.
// Names are given at once; buddies and the tab order need the laid-out window,
// so they are made whenever the window (or a page of a tab or stack) is shown.
// A container with the property "keepTabOrder" keeps its own order inside, and
// so does one whose window ordered it by hand (setTabOrder) before it was shown.
void ApplyAccessibility(QWidget *window);

// The same at once on a window that is laid out (shown); ApplyAccessibility
// runs it when the window is shown.
void ArrangeForAccessibility(QWidget *window);

// Whether the order of Tab among the container's widgets is the window's own
// (kept) rather than the visual one.
bool KeepsOwnTabOrder(const QWidget *container);

// A widget that is one stop for Tab and one thing for a screen reader, whatever
// widgets it is made of inside (combo and spin boxes, grids, tab bars).
bool IsCompoundWidget(const QWidget *w);
// A part of such a widget below the window: the whole is what the user meets.
bool InsideCompoundWidget(const QWidget *w, const QWidget *window);
// Somewhere the user types or chooses a value, which a caption can name.
bool IsFieldWidget(const QWidget *w);
