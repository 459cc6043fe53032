#pragma once

#include "store/NameLists.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

class QGridLayout;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TBaseDataModel;
class TListDelete;
class TStatusLabel;

// What sets one simple name-list window apart from another.
struct TNameListSettings
{
    TNameList list = TNameList::ProductUnit;
    QString caption;      // the window caption
    QString nameHeader;   // header of the name column
    int numberWidth = 50; // width of column 0 ("序号")
    int nameWidth = 850;  // width of column 2
    bool centreNumber = false;
    bool disableAfterChange = false; // update and delete are disabled after a successful change
};

// The common base-data window: a name edit, the buttons 清空, 删除, 修改 and
// 增加 (the default button, pressed by Enter), the status line and the list.
// Built over a name list it is one of the five simple name-list windows; the
// product window derives from it and brings its own fields and list.
class TfrmBaseForm : public QWidget
{
    Q_OBJECT
public:
    TfrmBaseForm(const TNameListSettings &settings, QWidget *parent = nullptr);

protected Q_SLOTS:
    virtual void btnAddClick();
    virtual void btnUpdateClick();
    virtual void btnDeleteClick();
    void btnCleanClick() { ClearInput(); }

protected:
    QGroupBox *grpCtrl = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *edtName = nullptr;
    TStatusLabel *lblMsg = nullptr;
    QPushButton *btnClean = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnUpdate = nullptr;
    QPushButton *btnAdd = nullptr;
    QGroupBox *gbList = nullptr;
    QTableView *sgList = nullptr;

    // The frame only; the derived window adds its fields and calls setList.
    explicit TfrmBaseForm(QWidget *parent);

    // The last step of every window's creation: the custom interface texts.
    void FormCreate();

    virtual void FormShow();
    virtual void sgListClick(int row);
    virtual bool CheckInput();
    virtual void ClearInput();

    // Shows the model in sgList; countText is the list caption before the count.
    // 删除 names a row by its text in nameColumn, in deleteQuestion ("…%1…").
    void setList(TBaseDataModel *model, const QString &countText, const QList<int> &widths, int nameColumn,
                 const QString &deleteQuestion);
    // Reads the list again and shows the count; false when it could not be read.
    bool BindList();
    // 删除 through deleteRow (see TListDelete), then the status line and the list.
    void DeleteListed(const std::function<bool(qint64 id)> &deleteRow, bool disableAfterDelete);
    void setChangeButtonsEnabled(bool enabled);

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // Rows of the edit area: label, field, label, field.
    QGridLayout *editGrid = nullptr;
    TBaseDataModel *listModel = nullptr;
    QString FID;   // the ID of the row clicked last, as the list shows it
    QString FName; // the trimmed name

private:
    TNameListSettings m_settings;
    QString m_countText;
    TListDelete *m_delete = nullptr;
};

// 删除 in a base-data list. It acts on every selected row when several are
// selected, else on the row clicked last; it asks once before, naming that row
// or counting the selected ones, and deletes them in one transaction, so the
// rows go all or none.
class TListDelete : public QObject
{
    Q_OBJECT
public:
    enum class TOutcome { Declined, Deleted, Failed };

    // The list's column 1 holds the keys; question holds "%1" for the name.
    TListDelete(QTableView *grid, TBaseDataModel *model, int nameColumn, const QString &question,
                QObject *parent);

    TOutcome run(const std::function<bool(qint64 id)> &deleteRow) const;

private:
    QTableView *m_grid;
    TBaseDataModel *m_model;
    int m_nameColumn;
    QString m_question;
    // The row clicked last, as the list showed it then: the list may have been
    // read again, or the row deleted, since.
    QString m_id;
    QString m_name;
};

// Shared by the base-data windows.
namespace BaseDataWindow {

// A list over its model: whole rows selected (several with Ctrl or Shift, for
// 删除), nothing edited in place, rows 30 pixels high, the ID column (1)
// hidden, the given initial column widths.
void InitListGrid(QTableView *grid, TBaseDataModel *model, const QList<int> &widths);

// Calls handler with the row a user clicks, or moves to with the keys.
void OnListRowClicked(QTableView *grid, QObject *context, const std::function<void(int)> &handler);

// Escape closes the window. True when the key was used. (Enter presses the
// focused button, else the default one: SetEnterButton.)
bool HandleWindowKey(QWidget *window, QKeyEvent *event);

// A button with its name and text.
QPushButton *NamedButton(QWidget *parent, const QString &name, const QString &text);

// A label that names the field.
QLabel *FieldLabel(QWidget *parent, const QString &name, const QString &text, QWidget *buddy);

} // namespace BaseDataWindow
