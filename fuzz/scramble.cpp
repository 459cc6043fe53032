// Scrambled passwords: any text unscrambled; any password scrambled and back.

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
    FUZZ_CHECK(scrambled.size() == 2 + 2 * text.size(), scrambled);
    const QString back = DecryptString(scrambled, key, &ok);
    FUZZ_CHECK(ok, scrambled);
    // Codes 1 to 254 come back unchanged.
    bool plainCodes = true;
    for (QChar c : text)
        plainCodes = plainCodes && c.unicode() >= 1 && c.unicode() <= 254;
    FUZZ_CHECK(!plainCodes || back == text, text + QStringLiteral(" → ") + back);
    return 0;
}
