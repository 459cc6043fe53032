#pragma once

#include <QString>
#include <QStringList>

// Report templates are the files "<name>.fr3" of Data/Template, listed by file name
// so that a stored position means the same template from run to run.

// The template names: files (not folders, hidden ones included) whose name ends in
// ".fr3" exactly, with the first ".fr3" (any letter case) taken out of the name.
QStringList ListTemplates();
QStringList ListFiles(const QString &folder, bool stripExtension, const QString &extension);

QString TemplateFile(const QString &name); // Data/Template/<name>.fr3
