/*
 * Looks up replacement interface texts in per-language ini files in the language folder. The
 * current language name is a process-wide value set by SetCurrentLanguageName, and it is separate
 * from the CurrentLanguage setting. The list, edit and problem functions follow that setting, read
 * anew on each call, while TTranslator by default loads the file of the in-memory name. Keys are
 * normalised by LanguageKey and lower-cased, so lookups ignore letter case and see line breaks as
 * "\n".
 */
#include "config/LanguageHelper.h"

#include "config/AppPaths.h"
#include "config/IniHelper.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kDefaultLanguage = QStringLiteral("简体中文");
const QString kTranslations = QStringLiteral("Translations");
// This holds the default until SetCurrentLanguageName is called; it is not read from the settings
// file.
QString g_currentLanguage = kDefaultLanguage;
std::function<void(const QString &)> g_listener;
const QString kEscapedBreak = QStringLiteral("\\n");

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

bool WriteTranslation(const QString &section, const QString &key, const QString &value, QString *error)
{
    return TIniFile(settingsLanguageFile()).write(section, key, value, error);
}

QString LanguageFileProblem()
{
    TIniText text;
    QString error;
    // A missing language file gives the empty text, like a readable one.
    if (TIniFile(settingsLanguageFile()).read(text, &error) == TIniFile::ReadState::Failed)
        return error;
    return QString();
}

QString LanguageKey(const QString &text)
{
    QString key = text.trimmed();
    // "\r\n" is replaced first so that one break becomes one "\n" escape, not two.
    key.replace(QStringLiteral("\r\n"), kEscapedBreak);
    key.replace(QLatin1Char('\r'), kEscapedBreak);
    key.replace(QLatin1Char('\n'), kEscapedBreak);
    return key;
}

TTranslator::TTranslator(const QString &languageName)
{
    for (const auto &entry : TIniFile(LanguageFile(languageName)).entries(kTranslations)) {
        const QString key = entry.first.toLower();
        // The first entry of a key wins, compared without case, so later duplicates are ignored.
        if (!m_texts.contains(key))
            m_texts.insert(key, entry.second);
    }
}

QString TTranslator::translate(const QString &text) const
{
    // The listener hears every text before the lookup, whether or not the file has an entry for
    // it.
    if (g_listener)
        g_listener(text);
    // An entry whose value is blank falls back to the trimmed original text.
    QString custom = m_texts.value(LanguageKey(text).toLower()).trimmed();
    if (custom.isEmpty())
        return text.trimmed();
    // Escaped breaks are turned back into real ones, so "A\nB" in the file shows as two lines.
    return custom.replace(kEscapedBreak, QStringLiteral("\n"));
}

bool TTranslator::contains(const QString &text) const
{
    return m_texts.contains(LanguageKey(text).toLower());
}

QString CustomText(const QString &text)
{
    const QString core = text.trimmed();
    if (core.isEmpty())
        return text;
    // The first match of the trimmed core is where it starts in text. For example, "  Total: "
    // keeps "  " before it and " " after it around the translated "Total:".
    const qsizetype start = text.indexOf(core);
    // Each call builds a new translator, which reads the language file again.
    return text.left(start) + TTranslator().translate(core) + text.mid(start + core.size());
}

void SetTextListener(std::function<void(const QString &)> listener)
{
    g_listener = std::move(listener);
}
