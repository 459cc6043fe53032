// Scrambled passwords: any text unscrambled; any password scrambled and back unchanged.

#include "FuzzTarget.h"

#include "maintenance/Scramble.h"
#include "store/Messages.h"

namespace {

// The error reports go nowhere.
class SilentPrompts : public TPromptHandler
{
public:
    bool message(TMsgKind, const QString &, const QString &) override { return false; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(const QString &, const QString &) override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void)argc;
    (void)argv;
    static SilentPrompts prompts;
    InstallPromptHandler(&prompts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [first, second] = FuzzSplit(FuzzInput(data, size));
    const QString text = QString::fromUtf8(first);
    const QString key = second.isEmpty() ? QStringLiteral("Tavrin2017Key") : QString::fromLatin1(second);

    bool ok = false;
    const QString plain = DecryptString(text, key, &ok);
    FUZZ_CHECK(ok || plain.isEmpty(), QStringLiteral("a failed unscrambling gave text"));

    const QString scrambled = EncryptString(text, key, int(size % 256));
    if (scrambled.isEmpty())
        return 0;
    // Codes 1 to 254 keep the old form; anything else goes as UTF-8 behind "U".
    bool plainCodes = true;
    for (QChar c : text)
        plainCodes = plainCodes && c.unicode() >= 1 && c.unicode() <= 254;
    const qsizetype expected = plainCodes ? 2 + 2 * text.size() : 3 + 2 * text.toUtf8().size();
    FUZZ_CHECK(scrambled.size() == expected, scrambled);
    const QString back = DecryptString(scrambled, key, &ok);
    FUZZ_CHECK(ok, scrambled);
    // Every password the scrambling takes comes back unchanged.
    FUZZ_CHECK(back == text, text + QStringLiteral(" → ") + back);
    return 0;
}
