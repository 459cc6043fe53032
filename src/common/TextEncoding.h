#pragma once

#include <QByteArray>
#include <QString>

// Whether the bytes are valid UTF-8 (an empty text is).
bool IsValidUtf8(const QByteArray &bytes);

// GBK text, read as GB18030 (which contains it); undecodable bytes become U+FFFD.
QString DecodeGb18030(const QByteArray &bytes);
// Text as GB18030: GBK bytes for every character GBK has.
QByteArray EncodeGb18030(const QString &text);
