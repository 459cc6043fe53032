#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The text of a settings file of [sections] and key=value lines, kept as the
// bytes of its lines. Section and key names match without letter case. A file
// that is valid UTF-8 is read as UTF-8; any other is read as GBK (what Chinese
// Windows editors save), taken as GB18030, which holds GBK and every other
// character. A change rewrites only the line it changes, in the file's own
// encoding, and leaves the bytes of every other line as they were.
class TIniText
{
public:
    enum class Encoding { Utf8, Gbk };

    TIniText() = default;
    explicit TIniText(const QByteArray &bytes);

    Encoding encoding() const { return m_encoding; }

    // The value of the key, or nothing when the section or key is absent. A key
    // with nothing after "=" gives the empty text.
    std::optional<QString> value(const QString &section, const QString &key) const;

    // Every key=value line of the section in file order; the value is everything after
    // the first "=".
    QList<QPair<QString, QString>> entries(const QString &section) const;

    // Replaces the value in place (or adds the key at the end of its section, or the
    // section at the end of the text). Line breaks in the value become blanks.
    void setValue(const QString &section, const QString &key, const QString &value);

    QByteArray bytes() const;

private:
    struct Line
    {
        QByteArray raw; // with its own line break, if any
        QString text;   // decoded, without the line break
    };
    QByteArray encode(const QString &text) const;
    qsizetype findSection(const QString &section) const;
    qsizetype sectionEnd(qsizetype sectionLine) const;

    QList<Line> m_lines;
    QByteArray m_bom;
    QByteArray m_eol = "\n";
    Encoding m_encoding = Encoding::Utf8;
};

// One settings or language file. Every call opens the file anew, so the file
// always holds the last value written and nothing is cached.
class TIniFile
{
public:
    // Larger files are not read: they are no settings file.
    static constexpr qint64 kMaxBytes = 2 * 1024 * 1024;

    // ownerOnly: the file is created readable by its owner only, and a write takes
    // the other users' permissions away.
    explicit TIniFile(QString path, bool ownerOnly = false);

    enum class ReadState { Missing, Ok, Failed };

    // Reads the whole file. Failed, with *error saying why, when it cannot be read
    // or is larger than kMaxBytes.
    ReadState read(TIniText &text, QString *error = nullptr) const;

    // The file's bytes, as read(); on failure *reason says why, without the path.
    ReadState readBytes(QByteArray &bytes, QString *reason) const;

    // The value of the key, or nothing when the file, section or key is absent.
    // A key with nothing after "=" gives the empty text.
    std::optional<QString> value(const QString &section, const QString &key,
                                 ReadState *state = nullptr) const;

    // Every key=value line of the section in file order.
    QList<QPair<QString, QString>> entries(const QString &section) const;

    // Replaces the value in place (or adds the key, or the section at the end) and
    // leaves every other line as it was. The new file is written beside the old one
    // and renamed over it. Answers false, and leaves the file untouched, when the
    // file cannot be read or is too large, or it or its folder cannot be written.
    bool write(const QString &section, const QString &key, const QString &value,
               QString *error = nullptr) const;

    const QString &path() const { return m_path; }

private:
    QString m_path;
    bool m_ownerOnly = false;
};

// The program's settings file, Data/Config.ini (owner-only).
TIniFile ConfigFile();

// What start-up tells the user, once, when Config.ini is there but cannot be
// read (no permission, far too large): the file, why, and that the program runs
// on its defaults and stores no note until it can read the file (the note's
// number lives there). Empty when the file reads or is missing.
QString ConfigFileProblem();
QString IniReadString(const QString &section, const QString &key, const QString &defaultValue);
int IniReadInteger(const QString &section, const QString &key, int defaultValue);
bool IniReadBool(const QString &section, const QString &key, bool defaultValue);
bool IniWriteString(const QString &section, const QString &key, const QString &value);
bool IniWriteInteger(const QString &section, const QString &key, int value);
bool IniWriteBool(const QString &section, const QString &key, bool value);

// The integer rule of the settings file: "0x" followed by hex digits, or a decimal
// number with an optional sign. Anything else is no integer.
std::optional<int> ParseIniInteger(const QString &text);
