/*
 * A dialog for editing one memo's text: a plain-text box on the left and, on the right, a tree
 * built from the given field groups whose leaf rows carry the text to insert. Activating a leaf
 * inserts that text at the cursor. OK runs the optional checker on the current text and either
 * accepts or shows the problem under the text box. The text that last failed is remembered so that
 * a second OK on the same unchanged text accepts it anyway.
 */
#include "printing/ufrmMemoEditor.h"

#include "config/LanguageHelper.h"
#include "widgets/ApplyLanguage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmMemoEditor::TfrmMemoEditor(const QString &text, const QList<TDesignFieldGroup> &fields, TChecker checker,
                               QWidget *parent)
    : QDialog(parent), m_checker(std::move(checker))
{
    setObjectName(QStringLiteral("frmMemoEditor"));
    setWindowTitle(QStringLiteral("编辑文字"));
    resize(820, 480);

    memText = new QPlainTextEdit(this);
    memText->setObjectName(QStringLiteral("memText"));
    memText->setPlainText(text);
    // Tab moves focus out of the box instead of typing a tab character into the memo.
    memText->setTabChangesFocus(true);
    auto *lblText = new QLabel(QStringLiteral("文字（方括号中是表达式，如 [d.\"mCustomerName\"]）"), this);
    lblText->setBuddy(memText);
    lblCheck = new QLabel(this);
    lblCheck->setObjectName(QStringLiteral("lblCheck"));
    lblCheck->setWordWrap(true);
    lblCheck->setStyleSheet(QStringLiteral("color: #b03a2e;"));
    lblCheck->setProperty("noTranslate", true);
    lblCheck->hide();

    tvFields = new QTreeWidget(this);
    tvFields->setObjectName(QStringLiteral("tvFields"));
    tvFields->setColumnCount(2);
    tvFields->setHeaderLabels({QStringLiteral("字段"), QStringLiteral("说明")});
    tvFields->setToolTip(QStringLiteral("双击插入"));
    for (const TDesignFieldGroup &group : fields) {
        auto *top = new QTreeWidgetItem(tvFields, {group.title});
        for (const TDesignField &field : group.fields) {
            auto *item = new QTreeWidgetItem(top, {field.shown, field.hint});
            // The text to insert is kept in the user role of column 0; group rows never get this
            // data, so activating them inserts nothing.
            item->setData(0, Qt::UserRole, field.inserted);
            item->setToolTip(0, field.inserted);
        }
        // A group starts expanded only when its title contains '('; the first group is expanded
        // below regardless.
        top->setExpanded(group.title.contains('('));
    }
    if (tvFields->topLevelItemCount() > 0)
        tvFields->topLevelItem(0)->setExpanded(true);
    tvFields->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto *lblFields = new QLabel(QStringLiteral("数据字段、系统变量和函数（双击插入）"), this);
    lblFields->setBuddy(tvFields);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Neither button is a default or auto-default button, so Enter never presses OK behind the
    // user's back and skips the check.
    btnOK->setDefault(false);
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(lblText);
    leftLayout->addWidget(memText, 1);
    leftLayout->addWidget(lblCheck);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(lblFields);
    rightLayout->addWidget(tvFields, 1);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmMemoEditor::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // itemActivated fires on a double-click (or Enter, depending on the platform); rows without
    // inserted text, such as group titles, are ignored.
    connect(tvFields, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        const QString inserted = item->data(0, Qt::UserRole).toString();
        if (!inserted.isEmpty())
            insertField(inserted);
    });
    ApplyLanguage(this);
}

QString TfrmMemoEditor::text() const
{
    return memText->toPlainText();
}

void TfrmMemoEditor::insertField(const QString &inserted)
{
    // Replaces any selection and leaves the cursor after the inserted text; focus returns to the
    // box so typing goes on there.
    memText->insertPlainText(inserted);
    memText->setFocus();
}

void TfrmMemoEditor::btnOKClick()
{
    const QString current = text();
    // With no checker the problem is empty and OK accepts at once.
    const QString problem = m_checker ? m_checker(current) : QString();
    // If text A fails, the first OK stores A and shows the message; a second OK with A unchanged
    // accepts. Editing it to B that also fails shows the new problem and needs another OK.
    if (problem.isEmpty() || current == m_failedText) {
        accept();
        return;
    }
    m_failedText = current;
    lblCheck->setText(CustomText(QStringLiteral("用当前送货单的数据试算这段文字时出错：")) + problem + '\n' +
                      CustomText(QStringLiteral("请修改；再按“确定”则不修改而保留。")));
    lblCheck->show();
}
