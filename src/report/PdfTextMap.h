#pragma once

#include <QString>

// Text taken from our PDFs (copy, search, pdftotext) must read as printed. Qt's
// PDF writer names every embedded glyph by the lowest code point that maps to it,
// and the Noto CJK fonts map the CJK radicals (U+2E80…) to the glyphs of common
// ideographs, so 人 would read as the radical ⼈ and 页 as ⻚. This rewrites those
// names to the ideographs, as an incremental update appended to the file.
bool FixPdfTextMapping(const QString &pdfPath, QString *error = nullptr);

// The ideograph the fonts draw for a radical or other look-alike code point, or
// the code point itself.
char32_t IdeographForLookAlike(char32_t codePoint);
