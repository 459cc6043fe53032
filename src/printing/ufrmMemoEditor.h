#pragma once

#include "printing/DesignerData.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// The text of a memo: plain text with [expressions]. Beside it the fields of the
// print job, the system variables and the functions; a double-click inserts one
// at the cursor. OK checks the text against the current note's data and shows
// what fails beside the text; a second OK on the same text keeps it anyway.
class TfrmMemoEditor : public QDialog
{
    Q_OBJECT
public:
    using TChecker = std::function<QString(const QString &text)>;
    TfrmMemoEditor(const QString &text, const QList<TDesignFieldGroup> &fields, TChecker checker,
                   QWidget *parent = nullptr);

    QString text() const;

    QPlainTextEdit *memText = nullptr;
    QTreeWidget *tvFields = nullptr;
    QLabel *lblCheck = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

public Q_SLOTS:
    void btnOKClick();
    void insertField(const QString &text);

private:
    TChecker m_checker;
    QString m_failedText; // the text OK last found failing
};
