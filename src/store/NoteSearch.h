#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

// The note list's search through the search index (Schema::EnsureSearchIndex):
// the keys of the notes, newest first, whose number, customer, contact, phone
// or remark contains the text, or one of whose lines' products does (letter
// case of A–Z ignored, "%" and "_" plain). `condition` (" AND …" on the columns
// of tb_DeliveryMain, with its values) narrows the notes further.
//
// Reads the products' names once and each note's row of the index once, not
// the lines: a search over a million notes reads some tens of megabytes.
// Nothing when the index is not there (a server, or a file that could not be
// written); the caller then asks the note tables themselves.
std::optional<QList<qint64>> SearchNoteKeys(const QString &text, const QString &condition,
                                            const QVariantList &values);
