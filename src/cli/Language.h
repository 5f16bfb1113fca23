#pragma once

// The command line speaks the user's language: Polish under a Polish locale, English under any
// other. Its own texts are written in English and the shared core's in Polish (the window
// shows them as they are written), so each language is a catalogue of the texts written in
// the other. Only messages for people change; what scripts read never does.

#include <QLocale>
#include <QString>

// "pl" or "en": the first language of the locale's list (LC_ALL, LC_MESSAGES, LANG, as the
// locale reads them) that the command line speaks, English when it speaks none of them.
QString CliLanguage(const QLocale &locale);

// Installs the catalogue of CliLanguage(QLocale::system()) into the running application.
// Before the command line is parsed, so its help and errors speak the same language.
bool InstallCliLanguage();
