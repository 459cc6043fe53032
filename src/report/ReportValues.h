#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

// Attribute texts of template files and the values they stand for. Readers are
// lenient: "," or "." as decimal separator, True/False or 1/0, colours as BGR
// integers (signed or unsigned) or a few Delphi colour names.

std::optional<double> ParseReportNumber(const QString &text);
std::optional<int> ParseReportInteger(const QString &text); // also "12.0", "12,0"
std::optional<bool> ParseReportBool(const QString &text);

// 536870911 (and the "default" colour 0x20000000) is transparent; system colours
// (0x80000000 + index, 0xFF000000 + index, or their negative int32 forms) map to
// their usual look: window text and button text black, window white.
std::optional<QColor> ParseReportColor(const QString &text);

// A set written as an integer or as Delphi set text "[ftLeft,ftTop]"; names[i] is bit i.
std::optional<int> ParseReportSet(const QString &text, const QStringList &names);

QString ReportNumberText(double value); // "." separator, no exponent, at most six decimals
QString ReportBoolText(bool value);     // "True"/"False"
QString ReportColorText(const QColor &color);

// Millimetres per template pixel (templates measure at 96 pixels per inch).
constexpr double kMmPerPixel = 25.4 / 96.0;
