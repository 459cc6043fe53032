#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// A settings file of [sections] and key=value lines, UTF-8. Section and key names
// match without letter case. Every call opens the file anew, so the file always
// holds the last value written and nothing is cached.
class TIniFile
{
public:
    explicit TIniFile(QString path);

    enum class ReadState { Missing, Ok, Failed };

    // The value of the key, or nothing when the file, section or key is absent.
    // A key with nothing after "=" gives the empty text.
    std::optional<QString> value(const QString &section, const QString &key, ReadState *state = nullptr) const;

    // Every key=value line of the section in file order; the value is everything after
    // the first "=".
    QList<QPair<QString, QString>> entries(const QString &section) const;

    // Replaces the value in place (or adds the key, or the section at the end) and
    // leaves every other line as it was. The new file is written beside the old one
    // and renamed over it. Answers false, and leaves the file untouched, when the
    // file or its folder cannot be written.
    bool write(const QString &section, const QString &key, const QString &value) const;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// The program's settings file, Data/Config.ini.
QString IniReadString(const QString &section, const QString &key, const QString &defaultValue);
int IniReadInteger(const QString &section, const QString &key, int defaultValue);
bool IniReadBool(const QString &section, const QString &key, bool defaultValue);
bool IniWriteString(const QString &section, const QString &key, const QString &value);
bool IniWriteInteger(const QString &section, const QString &key, int value);
bool IniWriteBool(const QString &section, const QString &key, bool value);

// The integer rule of the settings file: "0x" followed by hex digits, or a decimal
// number with an optional sign. Anything else is no integer.
std::optional<int> ParseIniInteger(const QString &text);
