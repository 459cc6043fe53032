#pragma once

#include "common/Decimal.h"
#include "store/Messages.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// A fresh data folder for one test: $TAVRIN_HOME points at a temporary folder,
// the shipped files are copied in, the database is created there, and message
// boxes are recorded instead of shown.
class TTestEnv
{
public:
    explicit TTestEnv(bool openDatabase = true);
    ~TTestEnv();

    QString home() const { return m_dir.path(); }
    QString dataPath(const QString &relative) const;

    TRecordingPrompts prompts;

private:
    QTemporaryDir m_dir;
};

// A decimal from its text, for fixtures: Dec("2.50").
inline TDecimal Dec(const QString &text)
{
    return TDecimal::fromText(text).value();
}

// A decimal in hundredths, for fixtures: 1250_cents is 12.50.
constexpr TDecimal operator""_cents(unsigned long long hundredths)
{
    return TDecimal::fromHundredths(static_cast<qint64>(hundredths));
}

// Stores a note of one line (3 × 0.13 of "螺丝 M6" for 客户甲), as the editor
// stores it; a failure fails the calling test.
void StoreOneLineNote(const QString &no, const QDateTime &when);
