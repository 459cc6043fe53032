// Language files: any bytes as the current language file, looked up as the
// windows do, listed as the custom-text window does, and written to.

#include "FuzzTarget.h"

#include "config/AppPaths.h"
#include "config/IniHelper.h"
#include "config/LanguageHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Points the program's home at a temporary folder and creates its language folder there. It then
// records and selects the language "Fuzz", so every input replaces the same file.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void)argc;
    (void)argv;
    // Every input is written to disk twice: memory-backed storage keeps that fast.
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    // Removed when the program ends.
    static QTemporaryDir home(base + QStringLiteral("/tavrin-fuzz-XXXXXX"));
    // The variable is set before AppPaths::reset and before the path calls that follow.
    qputenv("TAVRIN_HOME", home.path().toUtf8());
    AppPaths::reset();
    QDir().mkpath(AppPaths::languageDir());
    IniWriteString(QStringLiteral("Main"), QStringLiteral("CurrentLanguage"), QStringLiteral("Fuzz"));
    SetCurrentLanguageName(QStringLiteral("Fuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput(data, size);
    const QString path = LanguageFile(QStringLiteral("Fuzz"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FuzzFailed("the language file can be written", path);
        file.write(bytes);
    }

    // Built after the file is written, so it sees this input's bytes.
    const TTranslator translator;
    // The texts have blanks around them, mix scripts, and include an empty one; every result must
    // come back with no leading or trailing blanks.
    for (const char *text : {"统计", "  保存 ", "新增并打印", "Stats", ""}) {
        const QString shown = translator.translate(QString::fromUtf8(text));
        FUZZ_CHECK(shown == shown.trimmed(), QStringLiteral("a translated text keeps blanks around it"));
    }

    const QStringList keys = GetTranslationKeys();
    const QStringList values = GetTranslationValues();
    FUZZ_CHECK(keys.size() == values.size(), QStringLiteral("keys and values differ in number"));

    // The write must succeed exactly when the file fits within TIniFile::kMaxBytes. A file one
    // byte over that limit must be refused.
    const bool written =
        WriteTranslation(QStringLiteral("Translations"), QStringLiteral("统计"), QStringLiteral("Stats"));
    FUZZ_CHECK(
        written == (bytes.size() <= TIniFile::kMaxBytes),
        QStringLiteral("a language file within the size limit cannot be written, or a larger one was"));
    // A fresh translator reads the changed file, so the new entry must be the one it uses.
    if (written) {
        FUZZ_CHECK(TTranslator().translate(QStringLiteral("统计")) == QStringLiteral("Stats"),
                   QStringLiteral("a written translation is not used"));
    }
    return 0;
}
