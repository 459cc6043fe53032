#include "config/LanguageHelper.h"

#include "config/AppPaths.h"
#include "config/IniHelper.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kDefaultLanguage = QStringLiteral("简体中文");
const QString kTranslations = QStringLiteral("Translations");
QString g_currentLanguage = kDefaultLanguage;

QString settingsLanguageFile()
{
    return LanguageFile(ReadCurrentLanguageSetting());
}

} // namespace

QString CurrentLanguageName()
{
    return g_currentLanguage;
}
void SetCurrentLanguageName(const QString &name)
{
    g_currentLanguage = name;
}

QString ReadCurrentLanguageSetting()
{
    return IniReadString(QStringLiteral("Main"), QStringLiteral("CurrentLanguage"), kDefaultLanguage);
}

QString LanguageFile(const QString &name)
{
    return AppPaths::languageDir() + '/' + name + QStringLiteral(".ini");
}

QStringList GetLanguageList()
{
    QStringList names;
    const QFileInfoList files =
        QDir(AppPaths::languageDir()).entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files)
        names.append(file.completeBaseName());
    return names;
}

QStringList GetTranslationKeys()
{
    QStringList keys;
    for (const auto &entry : TIniFile(settingsLanguageFile()).entries(kTranslations))
        keys.append(entry.first);
    return keys;
}

QStringList GetTranslationValues()
{
    QStringList values;
    for (const auto &entry : TIniFile(settingsLanguageFile()).entries(kTranslations))
        values.append(entry.second);
    return values;
}

bool WriteTranslation(const QString &section, const QString &key, const QString &value)
{
    return TIniFile(settingsLanguageFile()).write(section, key, value);
}

QString LanguageFileProblem()
{
    TIniText text;
    QString error;
    if (TIniFile(settingsLanguageFile()).read(text, &error) == TIniFile::ReadState::Failed)
        return error;
    return QString();
}

TTranslator::TTranslator(const QString &languageName)
{
    for (const auto &entry : TIniFile(LanguageFile(languageName)).entries(kTranslations)) {
        const QString key = entry.first.toLower();
        if (!m_texts.contains(key))
            m_texts.insert(key, entry.second);
    }
}

QString TTranslator::translate(const QString &text) const
{
    const QString custom = m_texts.value(text.trimmed().toLower()).trimmed();
    return custom.isEmpty() ? text.trimmed() : custom;
}
