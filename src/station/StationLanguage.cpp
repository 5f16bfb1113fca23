/*
 * Chooses the language and installs its catalogues. Texts translated before the install keep their
 * source language.
 */
#include "StationLanguage.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

// A catalogue that fails to load is dropped silently, leaving its texts as written.
void Install(const QString &resource) {
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(resource)) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

} // namespace

// The first Polish or English entry in the locale's order decides: German, English, Polish gives
// English. With neither, the answer is Polish.
bool StationSpeaksEnglish(const QLocale &locale) {
    for (const QString &name : locale.uiLanguages()) {
        switch (QLocale(name).language()) {
        case QLocale::Polish:
            return false;
        case QLocale::English:
            return true;
        default:
            break;
        }
    }
    return false;
}

void InstallStationLanguage(const QLocale &locale) {
    if (StationSpeaksEnglish(locale)) {
        // The station's texts and the core's, both written in Polish.
        Install(QStringLiteral(":/i18n/programator-station_en"));
        Install(QStringLiteral(":/i18n/programator_en"));
        return;
    }
    // The command line's texts, written in English.
    Install(QStringLiteral(":/i18n/programator_pl"));
}
