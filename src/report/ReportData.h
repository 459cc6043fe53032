#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A detail data set fed by its master: the detail rows under a master row are
// those whose detailFields equal the master row's masterFields.
struct TDataSetLink
{
    QString masterDataSet;
    QStringList masterFields;
    QStringList detailFields;
};

// What one rendering of a report gets: named data sets (a list of rows, each
// field name → value; names are matched without regard to case), links from
// detail data sets (by name) to their masters, the values of report variables
// the program supplies, and overrides for named objects: a picture for a
// picture object, a plain text (no expressions) for a memo.
struct TReportData
{
    QMap<QString, QList<QVariantMap>> dataSets;
    QMap<QString, TDataSetLink> links;
    QMap<QString, QVariant> variables;
    QMap<QString, QImage> pictures;
    QMap<QString, QString> texts;
};

// The rows of the data set with this name (matched without regard to case), or nullptr.
inline const QList<QVariantMap> *FindDataSet(const TReportData &data, const QString &name)
{
    const auto exact = data.dataSets.constFind(name);
    if (exact != data.dataSets.constEnd())
        return &exact.value();
    for (auto it = data.dataSets.constBegin(); it != data.dataSets.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return &it.value();
    return nullptr;
}
