#pragma once

class QKeyEvent;
class QWidget;

// Small message-like windows (about, help) close on Enter and on Escape.
// True when the key closed the window; other keys are left to the caller.
bool CloseOnEnterOrEscape(QWidget *window, QKeyEvent *event);
