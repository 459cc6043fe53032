#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The picture of a picture object as stored in templates: hex text of a Delphi
// property stream, 04 "Data" 0A <int32 length> <short class name> <image bytes>.
// PNG bytes follow the class name directly; bitmaps and JPEG images carry an
// int32 size first; anything else is recognised by its magic bytes.

QImage DecodePictureData(const QString &hex);   // a null image when nothing is recognised
QString EncodePictureData(const QImage &image); // PNG; empty text for a null image
