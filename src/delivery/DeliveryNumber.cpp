/*
 * Builds delivery numbers from three settings (prefix, date switch, running number) and advances
 * the running number. The settings come from the server's shared settings when NumberingOnServer
 * holds, otherwise from section Main of the local settings file. GetDeliveryNO composes the
 * number, and DeliveryNOProblem checks beforehand that one can be composed at all. On the server,
 * LockNumbering and AdvanceNumberingInSave run inside the save's transaction; on the local file,
 * IncDeliveryNOBeginNum advances the number after the save instead.
 */
#include "delivery/DeliveryNumber.h"

#include "common/DecimalText.h"
#include "config/AppPaths.h"
#include "config/Clock.h"
#include "config/IniHelper.h"
#include "store/ADOHelper.h"
#include "store/SharedSettings.h"

#include <QDir>

namespace {

const QString kMain = QStringLiteral("Main");

bool allAsciiDigits(const QString &text)
{
    // An empty text counts as not digits, so NextBeginNum turns an empty running number into "1".
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

bool ParseDeliveryNOPreDate(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && number != 0;
}

// Prefix "SH", date on and running number "0007" give "SH", then six date digits, then "0007".
QString ComposeDeliveryNO(const QString &preCustom, bool preDate, const QString &beginNum)
{
    QString number = preCustom;
    if (preDate)
        number += Clock::today().toString(QStringLiteral("yyMMdd"));
    return number + beginNum;
}

bool NumberingOnServer()
{
    return HasSharedSettings();
}

QString NumberingSetting(const QString &key)
{
    if (NumberingOnServer())
        return SharedSetting(key);
    return IniReadString(kMain, key, QString());
}

bool SetNumberingSetting(const QString &key, const QString &value)
{
    if (NumberingOnServer())
        return SetSharedSetting(key, value);
    return IniWriteString(kMain, key, value);
}

bool LockNumbering()
{
    if (!NumberingOnServer())
        return true;
    // The lock is held on the running number's own setting; a value means the server answered,
    // whatever the value is.
    return LockSharedSetting(QStringLiteral("DeliveryNOBeginNum")).has_value();
}

bool AdvanceNumberingInSave()
{
    if (!NumberingOnServer())
        return true;
    const QString key = QStringLiteral("DeliveryNOBeginNum");
    // This read and write happen under the lock taken by LockNumbering, so no other PC can read
    // the same running number in between.
    return SetSharedSetting(key, NextBeginNum(SharedSetting(key)));
}

QString GetDeliveryNO()
{
    return ComposeDeliveryNO(NumberingSetting(QStringLiteral("DeliveryNOPreCustom")),
                             ParseDeliveryNOPreDate(NumberingSetting(QStringLiteral("DeliveryNOPreDate"))),
                             NumberingSetting(QStringLiteral("DeliveryNOBeginNum")));
}

QString DeliveryNOProblem()
{
    // The numbering lives on the server: without it there is no number to
    // give, and the reason is the connection, not the setting.
    if (NumberingOnServer() && !CanConnect()) {
        return DatabaseUnreachableText() + QStringLiteral("，送货单没有保存。");
    }
    if (NumberingOnServer())
        return GetDeliveryNO().trimmed().isEmpty()
                   ? QStringLiteral("送货单号为空：请在“送货单号”窗口中设置起始数，送货单没有保存。")
                   : QString();
    // A file that cannot be read gives the defaults: an empty or made-up number.
    TIniFile::ReadState state = TIniFile::ReadState::Ok;
    // The value read is thrown away; the read only tells whether the file can be read at all.
    TIniFile(AppPaths::configFile()).value(kMain, QStringLiteral("DeliveryNOBeginNum"), &state);
    if (state != TIniFile::ReadState::Ok)
        return QStringLiteral("无法读取设置文件 %1，送货单号无法生成，送货单没有保存。")
            .arg(QDir::toNativeSeparators(AppPaths::configFile()));
    if (GetDeliveryNO().trimmed().isEmpty())
        return QStringLiteral("送货单号为空：请在设置文件 %1 中设置送货单号（起始数），送货单没有保存。")
            .arg(QDir::toNativeSeparators(AppPaths::configFile()));
    return QString();
}

QString NextBeginNum(const QString &beginNum)
{
    const qsizetype width = beginNum.size();
    // The reset keeps the old width: "ab12" becomes "0001", and an empty text becomes "1".
    if (!allAsciiDigits(beginNum))
        return QStringLiteral("1").rightJustified(width, '0');
    // Count up on the digits themselves: no size limit, leading zeros kept.
    return IncrementDigits(beginNum);
}

void IncDeliveryNOBeginNum()
{
    if (NumberingOnServer())
        return; // advanced by the save itself
    const QString key = QStringLiteral("DeliveryNOBeginNum");
    // The local file is read and written back here, after a save has already succeeded.
    IniWriteString(kMain, key, NextBeginNum(IniReadString(kMain, key, QString())));
}
