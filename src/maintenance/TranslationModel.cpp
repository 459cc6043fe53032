/*
 * Shows the current language file's entries as a three-column table, keeping the keys and values
 * as two lists filled by LoadTranslations. Every change, whether an edit through setData or
 * RestoreDefault, goes through write, which writes one value into the Translations section and
 * then reads the lists back from the file. The rows therefore always show what the file holds,
 * even after a failed write. When the keys still match, only the cells are refreshed; when they
 * differ, the whole model is reset.
 */
#include "maintenance/TranslationModel.h"

#include "config/LanguageHelper.h"

#include <QColor>

namespace {
// The section that every write goes into.
const QString kSection = QStringLiteral("Translations");
}

TTranslationModel::TTranslationModel(QObject *parent)
    : QAbstractTableModel(parent), m_headers{QStringLiteral("序号"), QStringLiteral("默认文字"),
                                             QStringLiteral("自定义文字")}
{
}

void TTranslationModel::LoadTranslations()
{
    // The reset brackets the swap of both lists, so views drop their old row count and indexes
    // before the sizes can change.
    beginResetModel();
    m_keys = GetTranslationKeys();
    m_values = GetTranslationValues();
    endResetModel();
}

// Writing the key as the value makes the custom text equal to the default. A row out of range is
// ignored without a signal.
void TTranslationModel::RestoreDefault(int row)
{
    if (row >= 0 && row < m_keys.size())
        write(row, m_keys[row]);
}

bool TTranslationModel::write(int row, const QString &value)
{
    QString error;
    // The row is not checked here; setData and RestoreDefault check it before calling.
    const bool written = WriteTranslation(kSection, m_keys[row], value, &error);
    // The rows show what the file holds, whether the write went through or not.
    const QStringList keys = GetTranslationKeys();
    // Different keys can mean a different row count, so only a full reset is correct; otherwise
    // the two text columns of every row are marked changed.
    if (keys != m_keys) {
        LoadTranslations();
    } else {
        m_values = GetTranslationValues();
        Q_EMIT dataChanged(index(0, ColDefault), index(rowCount() - 1, ColCustom));
    }
    // Emitted after the refresh, so a handler already sees the file's value in the row.
    if (!written)
        Q_EMIT writeFailed(error);
    return written;
}

int TTranslationModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_keys.size());
}

int TTranslationModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TTranslationModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_keys.size())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == ColNo)
            return QString::number(row + 1);
        // The default column shows the key; the custom column shows the value at the same
        // position.
        return index.column() == ColDefault ? m_keys[row] : m_values[row];
    case Qt::ForegroundRole:
        // The number column never turns red. For example, a value equal to its key keeps the
        // default colour in both text columns.
        if (index.column() != ColNo && m_keys[row] != m_values[row])
            return QColor(Qt::red);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == ColNo ? Qt::Alignment(Qt::AlignCenter)
                                                           : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool TTranslationModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != ColCustom || role != Qt::EditRole ||
        index.row() >= m_keys.size())
        return false;
    const QString text = value.toString();
    // An unchanged text counts as success without touching the file, so no write or refresh
    // happens.
    if (text == m_values[index.row()])
        return true;
    return write(index.row(), text);
}

Qt::ItemFlags TTranslationModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the custom column is editable, which matches the check in setData.
    if (index.isValid() && index.column() == ColCustom)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TTranslationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal headers come from m_headers; everything else is left to the base class.
    if (orientation == Qt::Horizontal && section >= 0 && section < m_headers.size() &&
        (role == Qt::DisplayRole || role == Qt::EditRole))
        return m_headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TTranslationModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                      int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    // The header is stored so that headerData returns it from now on; the signal makes views
    // repaint that one section.
    m_headers[section] = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}
