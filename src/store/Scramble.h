#pragma once

#include <QString>

// The scrambled form in which the remote connection password is kept: two hex
// digits for an offset, then two hex digits per character. Each character code
// plus the previous value, modulo 255, is XOR-ed with the key characters in turn.
// That form holds only codes 1 to 254, so a password with any other character is
// scrambled as its UTF-8 bytes instead, behind the marker "U": every password
// comes back exactly as typed.

// Longer passwords are refused (with the error report), and so are longer
// scrambled texts: no server password comes near it.
constexpr qsizetype kMaxPasswordLength = 1024;

// Scrambles with a fresh random offset (0..255) on every call. A key that is
// empty or holds characters above 255 shows the error report "EncryptString"
// and gives the empty text.
QString EncryptString(const QString &plain, const QString &key);
// The same with a given offset; an offset outside 0..255 is a failure.
QString EncryptString(const QString &plain, const QString &key, int offset);

// Unscrambles. Text that is not an offset followed by pairs of hex digits (either
// letter case) shows the error report "DecryptString" and gives the empty text,
// *ok false. An empty stored text, or the two digits that an empty password
// scrambles to, is the empty password and nothing is shown.
QString DecryptString(const QString &scrambled, const QString &key, bool *ok = nullptr);

// SqlServer/ScrambleKey of the settings; the built-in key when unset or empty.
QString ScrambleKey();

// Lets only the file's owner read and write it.
bool RestrictToOwner(const QString &path);
