#pragma once

#include <QMainWindow>

// The main window: menus, the editor and list tabs, the status bar.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
};
