#pragma once

// The station speaks Polish, like every window of the program, and English under a locale whose
// first language the station knows is English. Its own texts are written in Polish; the
// command line's (a vars file's faults, say) in English; each language installs the catalogues
// that turn the others into it.

#include <QLocale>

bool StationSpeaksEnglish(const QLocale &locale);

// Installs the catalogues of `locale`'s language into the running application.
void InstallStationLanguage(const QLocale &locale = QLocale::system());
