#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Replaceable interface texts. A language file Data/Language/<name>.ini maps, in
// its section [Translations], each text as the windows show it to the text shown
// instead.

QString CurrentLanguageName();
void SetCurrentLanguageName(const QString &name);
QString ReadCurrentLanguageSetting(); // CurrentLanguage of the settings file, "简体中文" by default

QString LanguageFile(const QString &name);

// The language names (file names without their last extension), sorted.
QStringList GetLanguageList();

// Keys and values of [Translations] of the current language file, in file order.
QStringList GetTranslationKeys();
QStringList GetTranslationValues();
bool WriteTranslation(const QString &section, const QString &key, const QString &value);

// Why the current language file cannot be used (it cannot be read, or is far too
// large to be a language file), for the window that lists its texts; empty when
// it can, or does not exist.
QString LanguageFileProblem();

// The lookup ApplyLanguage makes for each text of a window: the custom text,
// trimmed; the text itself, trimmed, when there is none or it is blank.
class TTranslator
{
public:
    explicit TTranslator(const QString &languageName = CurrentLanguageName());
    QString translate(const QString &text) const;

private:
    QHash<QString, QString> m_texts; // keys lower-cased, as ini keys match without case
};
