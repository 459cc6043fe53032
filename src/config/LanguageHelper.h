#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// Replaceable interface texts. A language file Data/Language/<name>.ini maps, in
// its section [Translations], each text as the windows show it to the text shown
// instead. A line break inside a text is written as the two characters \n there
// (a line of the file cannot hold one).

QString CurrentLanguageName();
void SetCurrentLanguageName(const QString &name);
QString ReadCurrentLanguageSetting(); // CurrentLanguage of the settings file, "简体中文" by default

QString LanguageFile(const QString &name);

// The language names (file names without their last extension), sorted.
QStringList GetLanguageList();

// Keys and values of [Translations] of the current language file, in file order.
QStringList GetTranslationKeys();
QStringList GetTranslationValues();
// Writes one entry of the current language file; false, with *error naming the
// file and the reason, when it cannot be written.
bool WriteTranslation(const QString &section, const QString &key, const QString &value,
                      QString *error = nullptr);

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
    // Whether the file has an entry for the text (blank or not).
    bool contains(const QString &text) const;

private:
    QHash<QString, QString> m_texts; // keys lower-cased, as ini keys match without case
};

// A text the program puts together while it runs ("记录总数: " + a count): the
// custom text of the piece in the current language, with the blanks around the
// piece kept, or the piece as it is.
QString CustomText(const QString &text);

// Hears every text that is looked up in a language file, as the window shows it;
// an empty function stops listening. Used to find the texts a file lacks.
void SetTextListener(std::function<void(const QString &text)> listener);

// The form a text takes as a key of a language file: trimmed, line breaks as \n.
QString LanguageKey(const QString &text);
