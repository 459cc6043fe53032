/*
 * Keeps the editor's unfinished note in a JSON file in the data folder. SaveEditorDraft writes
 * every header field under its own key and each row as an array of six strings, LoadEditorDraft
 * reads them back by the same keys and cell order, and RemoveEditorDraft deletes the file. Both
 * directions treat a draft with nothing typed as no draft, so saving one deletes the file and
 * loading one yields nothing. rowToJson and rowFromJson must keep the same cell order, because the
 * file stores positions, not field names.
 */
#include "delivery/EditorDraft.h"

#include "config/AppPaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

QJsonArray rowToJson(const TEditorRow &row)
{
    return QJsonArray{row.Product, row.ProUnit, row.Num, row.Price, row.SubTotal, row.Remark};
}

TEditorRow rowFromJson(const QJsonArray &cells)
{
    // A missing or non-string cell reads as an empty string, so a short array still gives a full
    // row.
    auto at = [&cells](int i) { return cells.at(i).toString(); };
    return TEditorRow{at(0), at(1), at(2), at(3), at(4), at(5)};
}

} // namespace

bool TEditorDraft::isEmpty() const
{
    // Number, correction number and date are not checked, so a draft holding only those counts as
    // empty.
    for (const QString *text : {&CustomerName, &CustomerRealName, &CustomerPhone, &CustomerAddress, &Remark})
        if (!text->trimmed().isEmpty())
            return false;
    for (const TEditorRow &row : Rows)
        if (!IsBlankRow(row))
            return false;
    return true;
}

QString EditorDraftFile()
{
    return AppPaths::dataDir() + QStringLiteral("/Draft.json");
}

bool SaveEditorDraft(const TEditorDraft &draft)
{
    // An empty draft needs no file, so this returns true; the result of the removal is not
    // checked.
    if (draft.isEmpty()) {
        RemoveEditorDraft();
        return true;
    }
    QJsonArray rows;
    for (const TEditorRow &row : draft.Rows)
        rows.append(rowToJson(row));
    const QJsonObject object{{QStringLiteral("DeliveryNO"), draft.DeliveryNO},
                             {QStringLiteral("ChangingNO"), draft.ChangingNO},
                             {QStringLiteral("DeliveryDate"), draft.DeliveryDate},
                             {QStringLiteral("CustomerName"), draft.CustomerName},
                             {QStringLiteral("CustomerRealName"), draft.CustomerRealName},
                             {QStringLiteral("CustomerPhone"), draft.CustomerPhone},
                             {QStringLiteral("CustomerAddress"), draft.CustomerAddress},
                             {QStringLiteral("Remark"), draft.Remark},
                             {QStringLiteral("Rows"), rows}};
    // Temporary file, flushed, then renamed: a crash mid-write keeps the last draft.
    QSaveFile file(EditorDraftFile());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Only the owner may read or write the draft.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // commit() puts the temporary file in place of the draft; until then the old file is
    // untouched, and a failed write makes commit return false.
    return file.commit();
}

std::optional<TEditorDraft> LoadEditorDraft()
{
    QFile file(EditorDraftFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // A file that is unreadable or not a JSON object counts as no draft; missing keys below simply
    // read as empty text.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    auto text = [&o](const char *key) { return o.value(QLatin1String(key)).toString(); };
    TEditorDraft draft;
    draft.DeliveryNO = text("DeliveryNO");
    draft.ChangingNO = text("ChangingNO");
    draft.DeliveryDate = text("DeliveryDate");
    draft.CustomerName = text("CustomerName");
    draft.CustomerRealName = text("CustomerRealName");
    draft.CustomerPhone = text("CustomerPhone");
    draft.CustomerAddress = text("CustomerAddress");
    draft.Remark = text("Remark");
    const QJsonArray rows = o.value(QStringLiteral("Rows")).toArray();
    for (const QJsonValue &row : rows)
        draft.Rows.append(rowFromJson(row.toArray()));
    // A file holding only blank fields and rows is reported as no draft, by the same rule
    // SaveEditorDraft uses.
    if (draft.isEmpty())
        return std::nullopt;
    return draft;
}

void RemoveEditorDraft()
{
    QFile::remove(EditorDraftFile());
}
