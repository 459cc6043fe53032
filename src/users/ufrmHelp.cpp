/*
 * Builds the usage-help window: one label holding the rights text. A left click on the window or
 * on the label calls FormClick, which closes it, and Enter or Escape close it too.
 */
#include "users/ufrmHelp.h"

#include "widgets/ApplyLanguage.h"
#include "widgets/WindowKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

TfrmHelp::TfrmHelp(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("使用说明"));
    lblMsg = new QLabel(QStringLiteral("1、普通用户\n"
                                       "     只能添加送货单，不能修改和删除\n\n"
                                       "2、管理员用户\n"
                                       "   （1）拥有管理用户帐号的权限\n"
                                       "   （2）可以进行还原数据库操作  \n"
                                       "   （3）可以添加、修改、删除送货单 "),
                        this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The filter lets a left click on the label, which covers most of the window, close it as
    // well.
    lblMsg->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(lblMsg);
    // Strong focus lets the window itself take the keys that keyPressEvent handles.
    setFocusPolicy(Qt::StrongFocus);
    ApplyLanguage(this);
    adjustSize(); // as large as the text in the interface language
}

void TfrmHelp::FormClick()
{
    close();
}

void TfrmHelp::mousePressEvent(QMouseEvent *event)
{
    // Only the left button closes the window; other buttons go to QWidget.
    if (event->button() == Qt::LeftButton)
        FormClick();
    else
        QWidget::mousePressEvent(event);
}

bool TfrmHelp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblMsg && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        FormClick();
        // Returning true keeps the label from getting the press after the window has been closed.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmHelp::keyPressEvent(QKeyEvent *event)
{
    if (!CloseOnEnterOrEscape(this, event))
        QWidget::keyPressEvent(event);
}
