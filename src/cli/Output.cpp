/*
 * Turns a device's result into translated lines for people or into JSON for scripts, and draws
 * live status on a terminal. Both forms of the result take the same block outcomes, but only the
 * human one translates the status words, and both withhold the values of secret differences. The
 * live displays write to standard error and remember what they have on the screen, so that they
 * can erase it again. They must be cleared or hidden before another line is printed, or the two
 * would mix.
 */
#include "Output.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// The newline is joined to the text before the single fwrite, so the line goes out in one call,
// and the flush lets a reader at the other end of a pipe see it at once.
void PrintOut(const QString &line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void PrintErr(const QString &line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

QString BlockName(BlockId block) {
    return BlockKey(block);
}

namespace {

// The comment is part of the lookup key in the catalogue: "differs" is both a status and a result,
// and "read" both a status and a step, and each may need its own translation.
struct Word {
    const char *Text;
    const char *Comment;
};

// The words scripts read, each with the comment that tells a translator what it names.
const Word kStatuses[] = {
    QT_TRANSLATE_NOOP3("Output", "read", "status of a block"),
    QT_TRANSLATE_NOOP3("Output", "unchanged", "status of a block"),
    QT_TRANSLATE_NOOP3("Output", "would-write", "status of a block"),
    QT_TRANSLATE_NOOP3("Output", "written", "status of a block"),
    QT_TRANSLATE_NOOP3("Output", "verified", "status of a block"),
    QT_TRANSLATE_NOOP3("Output", "matches", "status of a block"),
    QT_TRANSLATE_NOOP3("Output", "differs", "status of a block"),
    QT_TRANSLATE_NOOP3("Output", "refused", "status of a block"),
    QT_TRANSLATE_NOOP3("Output", "failed", "status of a block"),
    QT_TRANSLATE_NOOP3("Output", "skipped", "status of a block"),
    QT_TRANSLATE_NOOP3("Output", "stopped", "status of a block"),
    QT_TRANSLATE_NOOP3("Output", "unverified", "status of a block"),
};

const Word kResults[] = {
    QT_TRANSLATE_NOOP3("Output", "ok", "result of a device"),
    QT_TRANSLATE_NOOP3("Output", "differs", "result of a device"),
    QT_TRANSLATE_NOOP3("Output", "refused", "result of a device"),
    QT_TRANSLATE_NOOP3("Output", "failed", "result of a device"),
    QT_TRANSLATE_NOOP3("Output", "stopped", "result of a device"),
};

const Word kSteps[] = {
    QT_TRANSLATE_NOOP3("Output", "read", "step of a block"),
    QT_TRANSLATE_NOOP3("Output", "write", "step of a block"),
    QT_TRANSLATE_NOOP3("Output", "verify", "step of a block"),
};

// The array length N is deduced, so a table can grow without a change here. A word missing from
// the table comes back as it is, so a new status still prints, only untranslated.
template <std::size_t N> QString WordText(const Word (&words)[N], const QString &word) {
    for (const Word &entry : words) {
        if (word == QLatin1String(entry.Text)) {
            return QCoreApplication::translate("Output", entry.Text, entry.Comment);
        }
    }
    return word;
}

} // namespace

QString StatusText(const QString &status) {
    return WordText(kStatuses, status);
}

QString ResultWordText(const QString &result) {
    return WordText(kResults, result);
}

QString StepText(const QString &step) {
    return WordText(kSteps, step);
}

// Quotes make an empty value visible as "", while a secret shows neither its value nor whether it
// is empty.
QString DifferenceText(const FieldDifference &difference) {
    const auto shown = [&](const QString &value) {
        return difference.Secret ? QStringLiteral("***")
                                 : QLatin1Char('"') + value + QLatin1Char('"');
    };
    // The arg() with several strings replaces all places in one pass, so a value that itself
    // contains "%3" is printed as it stands.
    return QStringLiteral("%1: %2 → %3")
        .arg(difference.Key, shown(difference.Old), shown(difference.New));
}

// Gives each block its changes, then its status with the error, then the note on an access code,
// then the differences. The saved file, if there is one, comes last for the whole device.
QStringList HumanLines(const DeviceResult &result, JobKind kind) {
    QStringList lines;
    for (const BlockOutcome &block : result.Blocks) {
        const QString prefix =
            result.Port + QLatin1Char(' ') + BlockName(block.Block) + QStringLiteral(": ");
        for (const FieldDifference &change : block.Changes) {
            lines.append(prefix + DifferenceText(change));
        }
        QString status = StatusText(block.Status);
        // The plain word is too short here, since "differs" has two meanings: after a write the
        // read-back disagreed, otherwise the device disagrees with the profile. The test is on the
        // untranslated word, so it works in either language.
        if (block.Status == QLatin1String("differs")) {
            status = kind == JobKind::Write
                         ? QCoreApplication::translate(
                               "Output", "written, but the device reads back differently")
                         : QCoreApplication::translate("Output", "differs from the profile");
        } else if (block.Status == QLatin1String("unverified")) {
            status = QCoreApplication::translate(
                "Output", "written, not verified: the run was stopped before the read-back");
        }
        lines.append(prefix + status +
                     (block.Error.isEmpty() ? QString() : QStringLiteral(": ") + block.Error));
        // A code cannot be read back: whatever the fields say, the code stays unverified.
        if (block.Code == BlockOutcome::NewCode::Sent) {
            lines.append(prefix + QCoreApplication::translate(
                                      "Output", "new access code sent, not verified (a code "
                                                "cannot be read back)"));
        } else if (block.Code == BlockOutcome::NewCode::WouldSend) {
            lines.append(prefix +
                         QCoreApplication::translate("Output", "a new access code would be sent"));
        }
        for (const FieldDifference &d : block.Differences) {
            const auto shown = [&](const QString &value) {
                return d.Secret ? QStringLiteral("***")
                                : QLatin1Char('"') + value + QLatin1Char('"');
            };
            // Verify compares the device with the profile; a read-back compares what was
            // written with what the device now holds.
            const QString text =
                kind == JobKind::Write
                    ? QCoreApplication::translate("Output", "  %1: written %2, reads back %3")
                    : QCoreApplication::translate("Output", "  %1: device %2, profile %3");
            // Old is what was written and New what was read back after a write; in a verify, Old
            // is the device's value and New the profile's.
            lines.append(prefix + text.arg(d.Key, shown(d.Old), shown(d.New)));
        }
    }
    if (!result.SavedFile.isEmpty()) {
        lines.append(QCoreApplication::translate("Output", "%1: profile saved in %2")
                         .arg(result.Port, result.SavedFile));
    }
    return lines;
}

namespace {

// A secret field is still listed, marked with "secret": true, so a script learns that it differs
// without getting either value.
QJsonArray DifferencesJson(const QList<FieldDifference> &differences) {
    QJsonArray array;
    for (const FieldDifference &d : differences) {
        QJsonObject entry{{QStringLiteral("field"), d.Key}};
        if (d.Secret) {
            entry.insert(QStringLiteral("secret"), true);
        } else {
            entry.insert(QStringLiteral("old"), d.Old);
            entry.insert(QStringLiteral("new"), d.New);
        }
        array.append(entry);
    }
    return array;
}

} // namespace

// Optional keys are left out rather than sent empty, so a script must test for their presence.
// includeSecrets reaches only the profile of a read; differences withhold secrets whatever it
// says.
QByteArray JsonResult(const DeviceResult &result, JobKind kind, bool includeSecrets) {
    QJsonObject blocks;
    for (const BlockOutcome &block : result.Blocks) {
        QJsonObject entry{{QStringLiteral("status"), block.Status},
                          {QStringLiteral("duration_ms"), block.DurationMs}};
        // A write has both "changed" and "differs", a verify only "differs", a read neither. The
        // arrays are present even when empty.
        if (kind == JobKind::Write) {
            entry.insert(QStringLiteral("changed"), DifferencesJson(block.Changes));
            entry.insert(QStringLiteral("code_sent"), block.Code == BlockOutcome::NewCode::Sent);
        }
        if (kind != JobKind::Read) {
            entry.insert(QStringLiteral("differs"), DifferencesJson(block.Differences));
        }
        if (!block.Error.isEmpty()) {
            entry.insert(QStringLiteral("error"), block.Error);
        }
        // Blocks are keyed by name, so a second outcome for the same block would replace the
        // first.
        blocks.insert(BlockName(block.Block), entry);
    }
    QJsonObject object{{QStringLiteral("port"), result.Port},
                       {QStringLiteral("exit"), result.Exit},
                       {QStringLiteral("duration_ms"), result.DurationMs},
                       {QStringLiteral("blocks"), blocks}};
    if (!result.Serial.isEmpty()) {
        object.insert(QStringLiteral("serial"), result.Serial);
    }
    if (!result.Unit.isEmpty()) {
        object.insert(QStringLiteral("unit"), result.Unit);
    }
    // The history's records of this device's job share it (history --json "attempt").
    if (!result.RecordIds.isEmpty()) {
        object.insert(QStringLiteral("attempt"), result.Attempt);
    }
    if (kind == JobKind::Write) {
        // Passed() is stricter than an exit of 0: a dry run can end without an error and still has
        // not passed.
        object.insert(QStringLiteral("passed"), result.Passed());
    }
    if (result.Stopped) {
        object.insert(QStringLiteral("stopped"), true);
    }
    // Only a whole read is a profile.
    if (kind == JobKind::Read && result.Exit == kExitOk && !result.Stopped) {
        // The profile's text is parsed back into an object, so it is nested in the result as JSON
        // and not as one long escaped string.
        object.insert(
            QStringLiteral("profile"),
            QJsonDocument::fromJson(ProfileToJson(result.ReadProfile, includeSecrets)).object());
    }
    if (!result.SavedFile.isEmpty()) {
        object.insert(QStringLiteral("file"), result.SavedFile);
    }
    // The compact form has no line breaks, and those inside strings are escaped, so each result
    // fits on one line. The newline at its end is left to the caller.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The test is on standard error, where the line is drawn, so it still shows when standard output
// goes to a file. On other than Unix systems the display stays disabled.
ProgressLine::ProgressLine() {
#ifdef Q_OS_UNIX
    m_enabled = ::isatty(STDERR_FILENO) == 1;
#endif
}

void ProgressLine::Show(const QString &text) {
    if (!m_enabled) {
        return;
    }
    // Return to the first column, erase to the end of the row, then write without a newline, so
    // the next call overwrites the same row.
    const QByteArray bytes = "\r\033[K" + text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    m_shown = true;
}

void ProgressLine::Clear() {
    // m_shown makes a repeated call harmless: without it, a row that now holds other output could
    // be erased.
    if (m_enabled && m_shown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        m_shown = false;
    }
}

LiveLines::LiveLines() {
#ifdef Q_OS_UNIX
    m_enabled = ::isatty(STDERR_FILENO) == 1;
#endif
}

// m_ports and m_texts run in parallel, one index for one device, so both must change together.
// Lines keep the order in which the ports first appeared. Nothing here locks, so callers on
// several threads must take turns.
void LiveLines::Set(const QString &port, const QString &text) {
    const qsizetype at = m_ports.indexOf(port);
    if (at < 0) {
        m_ports.append(port);
        m_texts.append(text);
    } else {
        m_texts[at] = text;
    }
    Draw();
}

void LiveLines::Remove(const QString &port) {
    const qsizetype at = m_ports.indexOf(port);
    if (at >= 0) {
        // Hidden while the old count still holds: this puts the cursor back on the first live line
        // and sets m_drawn to 0, so Draw() starts there with one line fewer.
        Hide();
        m_ports.removeAt(at);
        m_texts.removeAt(at);
        Draw();
    }
}

// Only the screen is cleared; the ports and texts are kept, so a later Draw() brings the lines
// back below whatever was printed in between.
void LiveLines::Hide() {
    if (!m_enabled || m_drawn == 0) {
        return;
    }
    // Up to the first live line, then clear to the end of the screen.
    const QByteArray bytes = "\r\033[" + QByteArray::number(m_drawn) + "A\033[J";
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    // With 0, the next Draw() does not move up and so cannot overwrite the output printed since.
    m_drawn = 0;
}

// Each line ends in a newline, so the cursor rests on the row below the last one. With 2 lines
// drawn and 3 texts now, it moves up 2 rows, rewrites those, adds a third and sets m_drawn to 3. A
// text must fit on one row, as the way back up counts one row for each text.
void LiveLines::Draw() {
    if (!m_enabled) {
        return;
    }
    QByteArray bytes;
    // Skipped at 0, because terminals take a cursor movement of 0 rows as 1.
    if (m_drawn > 0) {
        bytes = "\r\033[" + QByteArray::number(m_drawn) + "A";
    }
    for (const QString &text : m_texts) {
        bytes += "\r\033[K" + text.toUtf8() + '\n';
    }
    // Clears whatever is left below the last line, such as rows of an earlier, longer drawing.
    bytes += "\033[J";
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    m_drawn = static_cast<int>(m_texts.size());
}
