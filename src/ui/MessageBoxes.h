#pragma once

// Every message box of the program goes through here, so each kind looks the same wherever it
// is raised. Each box is modal and returns when the user closes it.

#include <QString>

class ConversionError;
class QWidget;

// The standard error box for a text that cannot be converted or is refused.
void ShowErrorBox(QWidget *parent, const QString &message);
// The same box for a refusal, its field named by the caption the technician knows.
void ShowErrorBox(QWidget *parent, const ConversionError &error);
// Beep and "Wybrany port jest zajęty" / "Błąd"; `reason` says why in the detail text.
void ShowPortBusyBox(QWidget *parent, const QString &reason);
// A plain box with one OK button.
void ShowMessage(QWidget *parent, const QString &text);
// A question with "Tak" and "Nie", "Nie" the default: true only when "Tak" is chosen.
bool AskYesNo(QWidget *parent, const QString &text, const QString &objectName);
