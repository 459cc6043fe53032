/*
 * Lists the templates from ListTemplates in a two-column table of 1-based number and name,
 * refreshed each time the window is shown and after each designer session. Double-clicking a row
 * opens that name's template file in a modal TfrmDesigner. A button opens the template folder in
 * the platform's file browser, but only if the folder exists.
 */
#include "printing/ufrmTemplate.h"

#include "common/PlatformShell.h"
#include "config/AppPaths.h"
#include "printing/TemplateList.h"
#include "printing/ufrmDesigner.h"
#include "widgets/ApplyLanguage.h"

#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

TfrmTemplate::TfrmTemplate(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmTemplate"));
    setWindowTitle(QStringLiteral("设计打印模板"));
    resize(785, 636);
    auto *lbl4 = new QLabel(QStringLiteral("双击下面需要修改的送货单模板，即可打开模板设计器。\r\n"
                                           "移动模块：选择模块，然后按住Ctrl + 上/下/左/右4个箭头\r\n"
                                           "修改模块：双击模块，弹出编辑框"),
                            this);
    lbl4->setObjectName(QStringLiteral("lbl4"));
    btnOpenFolder = new QPushButton(QStringLiteral("打开模板目录"), this);
    btnOpenFolder->setObjectName(QStringLiteral("btnOpenFolder"));
    btnRefresh = new QPushButton(QStringLiteral("刷新模板列表"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    sg = new QTableWidget(0, 2, this);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("模板名称")});
    sg->setToolTip(QStringLiteral("双击修改"));
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg->verticalHeader()->setVisible(false);
    sg->verticalHeader()->setDefaultSectionSize(30);
    sg->setColumnWidth(0, 60);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(lbl4, 0, 0, 2, 1);
    layout->addWidget(btnOpenFolder, 0, 1);
    layout->addWidget(btnRefresh, 1, 1);
    layout->addWidget(sg, 2, 0, 1, 2);
    layout->setColumnStretch(0, 1);

    connect(btnOpenFolder, &QPushButton::clicked, this, &TfrmTemplate::btnOpenFolderClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmTemplate::btnRefreshClick);
    connect(sg, &QTableWidget::cellDoubleClicked, this, &TfrmTemplate::sgDblClick);
    ApplyLanguage(this);
}

// Refreshing on every show picks up templates added or removed while the window was hidden.
void TfrmTemplate::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    btnRefreshClick();
}

void TfrmTemplate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The name column gets the table width minus the number column and 30 more, with a minimum of
    // 100; a table 700 wide gives 700 − 60 − 30 = 610.
    sg->setColumnWidth(1, qMax(100, sg->width() - sg->columnWidth(0) - 30));
}

void TfrmTemplate::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TfrmTemplate::btnRefreshClick()
{
    const QStringList names = ListTemplates();
    // setRowCount drops rows beyond the new count, so removed templates disappear; the table owns
    // each item set into it.
    sg->setRowCount(static_cast<int>(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        auto *number = new QTableWidgetItem(QString::number(i + 1));
        number->setTextAlignment(Qt::AlignCenter);
        sg->setItem(i, 0, number);
        auto *name = new QTableWidgetItem(names[i]);
        name->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        sg->setItem(i, 1, name);
    }
}

void TfrmTemplate::btnOpenFolderClick()
{
    if (QDir(AppPaths::templateDir()).exists())
        PlatformShell::OpenFolder(AppPaths::templateDir());
}

void TfrmTemplate::sgDblClick()
{
    // A row that names no file (or none at all) opens an empty design that is
    // written only when saved.
    const int row = sg->currentRow();
    // Both the row and the item are checked, because a double-click can arrive with no current row
    // or no name item.
    const QString name = row >= 0 && sg->item(row, 1) ? sg->item(row, 1)->text() : QString();
    // exec blocks until the designer closes, so the refresh below sees whatever it saved.
    TfrmDesigner designer(TemplateFile(name), this);
    designer.exec();
    btnRefreshClick(); // "另存为" may have added a template
}
