/*
 * Chooses between the Polish and the English catalogue from the system locale and installs the
 * chosen one as a translator of the application. The choice is a function of the locale passed in,
 * apart from the installation, which changes the state of the whole process. The application
 * object must exist before the installation, and texts translated earlier keep the language they
 * had.
 */
#include "Language.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

// Texts of Qt's own that reach the user of the command line: the parser's help and errors, why
// a profile is not JSON, and why a port held by another program cannot be opened. Listed here so
// that the catalogues keep their translations; Qt looks them up under its own contexts.
[[maybe_unused]] const char *const kQtTexts[] = {
    QT_TRANSLATE_NOOP("QCommandLineParser", "Usage: %1"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Options:"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Arguments:"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "[options]"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Displays help on commandline options."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Displays help including Qt specific options."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Displays version information."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown option '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown options: %1."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Missing value after '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unexpected value after '%1'."),
    QT_TRANSLATE_NOOP("QJsonParseError", "no error occurred"),
    QT_TRANSLATE_NOOP("QJsonParseError", "unterminated object"),
    QT_TRANSLATE_NOOP("QJsonParseError", "missing name separator"),
    QT_TRANSLATE_NOOP("QJsonParseError", "unterminated array"),
    QT_TRANSLATE_NOOP("QJsonParseError", "missing value separator"),
    QT_TRANSLATE_NOOP("QJsonParseError", "illegal value"),
    QT_TRANSLATE_NOOP("QJsonParseError", "invalid termination by number"),
    QT_TRANSLATE_NOOP("QJsonParseError", "illegal number"),
    QT_TRANSLATE_NOOP("QJsonParseError", "invalid escape sequence"),
    QT_TRANSLATE_NOOP("QJsonParseError", "invalid UTF8 string"),
    QT_TRANSLATE_NOOP("QJsonParseError", "unterminated string"),
    QT_TRANSLATE_NOOP("QJsonParseError", "object is missing after a comma"),
    QT_TRANSLATE_NOOP("QJsonParseError", "too deeply nested document"),
    QT_TRANSLATE_NOOP("QJsonParseError", "too large document"),
    QT_TRANSLATE_NOOP("QJsonParseError", "garbage at the end of the document"),
    QT_TRANSLATE_NOOP("QSerialPort", "Failed to create a lock file for opening the device"),
    QT_TRANSLATE_NOOP("QSerialPort", "Permission error while creating lock file"),
    QT_TRANSLATE_NOOP("QSerialPort", "Permission error while locking the device"),
};

} // namespace

// Walks the locale's languages in order of preference, so the first supported one wins: a list of
// de-DE, pl-PL, en-US gives "pl", because German is passed over and Polish comes before English.
QString CliLanguage(const QLocale &locale) {
    for (const QString &name : locale.uiLanguages()) {
        // Going through QLocale reduces a name to its language, so pl and pl-PL are treated alike
        // whatever the territory.
        switch (QLocale(name).language()) {
        case QLocale::Polish:
            return QStringLiteral("pl");
        case QLocale::English:
            return QStringLiteral("en");
        default:
            break;
        }
    }
    // Reached when no entry is Polish or English, and also when the list is empty.
    return QStringLiteral("en");
}

// Returns true only when the catalogue was both loaded and installed. After a false the program
// can go on, with its texts shown as they are written in the source.
bool InstallCliLanguage() {
    // The application becomes the parent and so the owner: installTranslator() does not take
    // ownership, and the translator must live as long as texts are looked up in it.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/i18n/programator_") + CliLanguage(QLocale::system()))) {
        // A translator without a catalogue is of no use, and would otherwise stay with its parent
        // until the application ends.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
