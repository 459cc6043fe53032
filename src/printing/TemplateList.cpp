/*
 * Lists file names in a folder and builds template paths in AppPaths::templateDir(). ListFiles
 * keeps files whose last four characters equal the extension exactly and may strip it, and
 * TemplateFile turns a listed name back into its path.
 */
#include "printing/TemplateList.h"

#include "config/AppPaths.h"

#include <QDir>

QStringList ListFiles(const QString &folder, bool stripExtension, const QString &extension)
{
    QStringList names;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        const QString last4 = name.right(4);
        if (!extension.isEmpty() && last4 != extension)
            continue;
        if (!stripExtension) {
            names << name;
            continue;
        }
        QString stripped = name;
        // For "x.fr3" this removes ".fr3" at position 1, leaving x.
        stripped.remove(stripped.indexOf(last4, 0, Qt::CaseInsensitive), last4.size());
        names << stripped;
    }
    return names;
}

QStringList ListTemplates()
{
    return ListFiles(AppPaths::templateDir(), true, QStringLiteral(".fr3"));
}

QString TemplateFile(const QString &name)
{
    return AppPaths::templateDir() + '/' + name + QStringLiteral(".fr3");
}
