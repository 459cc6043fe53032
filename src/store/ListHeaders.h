#pragma once

#include <QAbstractTableModel>
#include <QStringList>

// The column titles of a list model, kept by the model itself so that custom
// texts set on them (the language file) survive every new query.
class TListHeaders
{
public:
    explicit TListHeaders(const QStringList &texts) : m_texts(texts) {}

    int count() const { return static_cast<int>(m_texts.size()); }
    bool has(int section, Qt::Orientation orientation) const
    {
        return orientation == Qt::Horizontal && section >= 0 && section < m_texts.size();
    }
    QString text(int section) const { return m_texts.value(section); }
    void setText(int section, const QString &text) { m_texts[section] = text; }

private:
    QStringList m_texts;
};

// A table model with such titles; the rows are the subclass's.
// (No Q_OBJECT: it adds no signals or slots, and the subclasses have theirs.)
class THeaderedTableModel : public QAbstractTableModel
{
public:
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_headers.count();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (role == Qt::DisplayRole && m_headers.has(section, orientation))
            return m_headers.text(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override
    {
        if (!m_headers.has(section, orientation))
            return QAbstractTableModel::setHeaderData(section, orientation, value, role);
        m_headers.setText(section, value.toString());
        Q_EMIT headerDataChanged(orientation, section, section);
        return true;
    }

protected:
    THeaderedTableModel(const QStringList &headers, QObject *parent)
        : QAbstractTableModel(parent), m_headers(headers)
    {
    }

private:
    TListHeaders m_headers;
};
