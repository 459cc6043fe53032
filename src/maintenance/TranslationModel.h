#pragma once

#include <QAbstractTableModel>
#include <QStringList>

// The entries of the current language file as the custom-text window shows
// them: "序号", "默认文字" (the key) and "自定义文字" (the value, the only column
// that can be edited). Both text columns are red where the two texts differ.
// An edit is written to the file at once; when it cannot be written, the row
// shows the file's value again and writeFailed says why.
class TTranslationModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColNo, ColDefault, ColCustom };

    explicit TTranslationModel(QObject *parent = nullptr);

    // Reads the current language file again.
    void LoadTranslations();
    // Puts the default text back as the custom text of the row, and writes it.
    void RestoreDefault(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

Q_SIGNALS:
    void writeFailed(const QString &reason);

private:
    bool write(int row, const QString &value);

    QStringList m_headers;
    QStringList m_keys;
    QStringList m_values;
};
