#pragma once

#include <QAbstractItemModel>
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
