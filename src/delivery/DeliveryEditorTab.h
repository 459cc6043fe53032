#pragma once

#include "basedata/CustomerStore.h"
#include "delivery/DeliveryNote.h"
#include "delivery/EditorDraft.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTableWidget;
class TLineGrid;
class TProductPickerModel;
class QTimeEdit;
class QTimer;
class QToolButton;

// The editor tab of the main window: the note being written, its lines with the
// product picker, and the buttons that store it.
class TDeliveryEditorTab : public QWidget
{
    Q_OBJECT
public:
    explicit TDeliveryEditorTab(QWidget *parent = nullptr);

    // The editor's start-up when the main window is first shown.
    void FormShow();

    // Loads a stored note for change (administrators only).
    bool OpenForChange(const QString &deliveryNO);
    // Fills the editor with a stored note's customer and lines as a new note:
    // the next number, today's date, nothing stored until "新增".
    bool CopyAsNew(const QString &deliveryNO);
    // Whether a stored note is open for correction.
    bool isCorrecting() const { return !m_changingNO.isEmpty(); }

Q_SIGNALS:
    void notesChanged();                       // the list must be filled again
    void noteAdded(const QString &deliveryNO); // after "新增" and "新增并打印"
    void printRequested(const QString &deliveryNO);
    void numberWindowRequested();
    void statusMessage(const QString &text); // a short word for the status bar

public Q_SLOTS:
    void edtDeliveryNOClick();
    void tmrUpdateCurTimeTimer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void btnOnlyAddClick();
    void btnAddAndPrintClick();
    void btnEditClick();
    void btnCleanClick();
    void btnCopyNewClick();
    void edtTotalMoneyChange();
    void sgSelectProductClick();
    void mnCleanSGInputClick();
    void mnCleanSGAllInputClick();

private:
    void CleanDelivery();
    // Enters or leaves the correction of a stored note: "修改" and its Enter.
    void setCorrecting(const QString &deliveryNO);
    // Whether anything that would be lost is typed in the lines.
    bool hasTypedLines() const;
    // The stored note for the editor; nothing when it is gone (the user is
    // told) or the user keeps the lines typed.
    std::optional<TDeliveryNote> loadForEditor(const QString &deliveryNO) const;
    // Gathers the note and checks it as a save must; false when the user is
    // told why not, or chose not to store it.
    bool gatherForSave(TDeliveryNote &note);
    void showSaveFailure(const QString &error);
    void fillAsNew(const TDeliveryNote &note);
    // The note as the editor holds it; false (with *error) when a line is not a number.
    bool GatherDelivery(TDeliveryNote &note, QString *error) const;
    void RecalcAmounts();

    // Stores the editor's note as a new one; its number, or empty when nothing was stored.
    QString addNote();
    void buildControls();
    void InitGrids();
    void BindCustomerCombo();
    void cbbCustomerNameChange(const QString &text);
    static bool continuesCode(const QString &added);
    void completeTypedCustomer();
    void fillCustomer(const TCustomer &customer, const QString &fromCode);
    void forgetFilledCustomer();
    void setCustomerBoxText(const QString &text);
    void showCustomer(const QString &name, const QString &realName, const QString &phone,
                      const QString &address);
    void cellEdited(int row, int column, const QString &text);
    void sgAddClickCell(int row, int column);
    void showPicker(const QString &search, int row);
    void placePicker(int row);
    bool pickerHasRows() const;
    void movePickerRow(int step);
    bool takeProduct();
    bool handlePickerKey(QObject *watched, int key);
    bool handleKey(QObject *watched, int key);
    void updateTotal();
    void showNote(const TDeliveryNote &note);
    TLineGrid *lineGrid() const;
    void tableChanged(const QString &table);
    void reloadStaleBoxes();
    QComboBox *boxOfTable(const QString &table) const;
    void watchForDraft();
    void scheduleDraft();
    TEditorDraft currentDraft() const;
    void saveDraft();
    void discardDraft();
    void offerDraft();
    void restoreDraft(const TEditorDraft &draft);
    void setNumber(const QString &number);
    QList<TEditorRow> editorRows() const;
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    bool isEditorKeyTarget(QObject *watched) const;

    QTableWidget *sgAdd = nullptr;
    QTableView *sgSelectProduct = nullptr;
    TProductPickerModel *pickerModel = nullptr;
    QLineEdit *edtDeliveryNO = nullptr;
    QLabel *lblDeliveryNO = nullptr;
    QLineEdit *edtTotalMoney = nullptr;
    QLineEdit *edtTotalMoneyBig = nullptr;
    QComboBox *cbbCustomerName = nullptr;
    QPushButton *btnOnlyAdd = nullptr;
    QPushButton *btnAddAndPrint = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnClean = nullptr;
    QPushButton *btnCopyNew = nullptr;
    QLineEdit *edtCustomerRealName = nullptr;
    QLineEdit *edtCustomerPhone = nullptr;
    QLineEdit *edtCustomerAddress = nullptr;
    QDateEdit *edtDeliveryDate = nullptr;
    QTimeEdit *stmpckrDeliveryTime = nullptr;
    QCheckBox *chkUpdateCurTime = nullptr;
    QComboBox *cbbRemarkMain = nullptr;
    QLineEdit *edtCreateRealName = nullptr;
    QComboBox *cbbDirector = nullptr;
    QComboBox *cbbStorage = nullptr;
    QComboBox *cbbAccounting = nullptr;
    QMenu *pmAdd = nullptr;
    QTimer *tmrUpdateCurTime = nullptr;
    QTimer *m_draftTimer = nullptr;
    QStringList m_staleTables; // name tables written since the boxes were filled
    bool m_takePending = false;
    QString m_changingNO; // the stored note being corrected; empty for a new note
    bool m_settingCustomer = false;
    std::optional<TCustomer> m_filled; // the customer whose fields the box filled last
    QString m_completedCode;           // the code typed that became m_filled's name just now
};
