#pragma once

class QWidget;

// Replaces the texts of a window by the custom texts of the current language:
// the window title, menu actions, labels, buttons (text and tooltip), check
// boxes, radio buttons, group boxes, table header sections and tab texts.
// Edits, combo boxes, pictures and widgets marked with the property
// "noTranslate" keep their texts.
void ApplyLanguage(QWidget *window);
