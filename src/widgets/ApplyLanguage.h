#pragma once

class QComboBox;
class QWidget;

// Replaces the texts of a window by the custom texts of the current language:
// the window title, menu actions, labels, buttons (text and tooltip), check
// boxes, radio buttons, group boxes, table header sections and tab texts.
// Edits, combo boxes not marked below, pictures and widgets marked with the property
// "noTranslate" keep their texts. Then the window's accessible names follow the
// texts, and it is arranged for screen readers and Tab (ApplyAccessibility).
void ApplyLanguage(QWidget *window);

// Marks a combo box whose items are fixed words chosen by their place (a list
// filter, a display style): ApplyLanguage translates its items too. A combo
// box whose text is stored or compared must never be marked.
void TranslateItemsOf(QComboBox *box);
