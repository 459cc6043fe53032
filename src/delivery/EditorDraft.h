#pragma once

#include "delivery/DeliveryNote.h"

#include <QList>
#include <QString>
#include <optional>

// The note being typed, exactly as the editor holds it, kept in the data folder
// so that a crash or a power cut loses nothing. Removed once the note is stored
// or the editor is cleared.
struct TEditorDraft
{
    QString DeliveryNO;   // the number shown
    QString ChangingNO;   // the stored note being corrected; empty for a new note
    QString DeliveryDate; // "yyyy-MM-dd HH:mm:ss"
    QString CustomerName;
    QString CustomerRealName;
    QString CustomerPhone;
    QString CustomerAddress;
    QString Remark;
    QList<TEditorRow> Rows; // every editor row, blank ones included

    // Nothing typed: no customer, contact, phone, address or remark, and no line.
    bool isEmpty() const;
};

QString EditorDraftFile(); // Data/Draft.json

// Writes the draft (an empty one removes the file). False when it cannot be written.
bool SaveEditorDraft(const TEditorDraft &draft);
// The kept draft; nothing when there is none or it cannot be read.
std::optional<TEditorDraft> LoadEditorDraft();
void RemoveEditorDraft();
