// A station's job file, from any bytes. Besides "no crash", with properties:
// - parsing is deterministic: the same text gives the same job, or the same refusal;
// - a job that is accepted, written out again as a job file (every key it holds, with comment
//   lines, by a writer of this fuzzer's own) and read again, is the same job;
// - removing the comment lines never reaches into a string: a line that is cleared starts
//   outside every JSON string, so a "//" inside a value stays (checked by a small lexer of
//   this fuzzer's own);
// - every refusal carries a kind the job knows; a JSON fault carries its line, a line of the
//   text, the same as for the text with its comment lines emptied.
//
// Input: the job file's text.

#include "FuzzChecks.h"
#include "cli/StationJob.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Paths are resolved against folders that do not exist, so nothing on this machine is named.
const QString kFolder = QStringLiteral("/nonexistent-fuzz/jobs");
const QString kSerialDir = QStringLiteral("/nonexistent-fuzz/serial");

bool IsCommentLine(const QByteArray &line) {
    return line.trimmed().startsWith("//");
}

// The lines (0-based) that start inside a JSON string, by a lexer that knows only strings and
// their escapes: whatever the parser makes of the rest, a line break inside a string belongs to
// the string.
QList<int> LinesStartingInAString(const QByteArray &text) {
    QList<int> lines;
    bool inString = false;
    int line = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\n') {
            ++line;
            if (inString) {
                lines.append(line);
            }
            continue;
        }
        // Outside strings a comment line is skipped whole, as the job does it.
        if (!inString && (i == 0 || text.at(i - 1) == '\n')) {
            const qsizetype end = text.indexOf('\n', i);
            if (IsCommentLine(text.mid(i, end < 0 ? -1 : end - i))) {
                if (end < 0) {
                    break;
                }
                i = end - 1;
                continue;
            }
        }
        if (inString && c == '\\') {
            ++i;
            if (i < text.size() && text.at(i) == '\n') {
                ++line;
                lines.append(line);
            }
            continue;
        }
        if (c == '"') {
            inString = !inString;
        }
    }
    return lines;
}

QString Describe(const StationJob &job) {
    QStringList parts{job.Name, job.Profile, job.Vars, job.History};
    for (const StationSlot &slot : job.Slots) {
        parts << slot.Label << slot.Port << slot.Path;
    }
    if (job.Label) {
        parts << job.Label->Template << job.Label->Printer;
    }
    return parts.join(QLatin1Char('|'));
}

bool Same(const StationJob &a, const StationJob &b) {
    if (a.Name != b.Name || a.Profile != b.Profile || a.Vars != b.Vars || a.History != b.History ||
        a.Slots.size() != b.Slots.size() || a.Label.has_value() != b.Label.has_value()) {
        return false;
    }
    for (qsizetype i = 0; i < a.Slots.size(); ++i) {
        const StationSlot &x = a.Slots.at(i);
        const StationSlot &y = b.Slots.at(i);
        if (x.Label != y.Label || x.Port != y.Port || x.Path != y.Path) {
            return false;
        }
    }
    return !a.Label ||
           (a.Label->Template == b.Label->Template && a.Label->Printer == b.Label->Printer);
}

// The job as a job file, with comments as an example has them.
QByteArray Written(const StationJob &job) {
    QJsonObject object{{QStringLiteral("name"), job.Name},
                       {QStringLiteral("profile"), job.Profile}};
    if (!job.Vars.isEmpty()) {
        object.insert(QStringLiteral("vars"), job.Vars);
    }
    if (!job.History.isEmpty()) {
        object.insert(QStringLiteral("history"), job.History);
    }
    QJsonArray slotList;
    for (const StationSlot &slot : job.Slots) {
        slotList.append(QJsonObject{{QStringLiteral("label"), slot.Label},
                                    {QStringLiteral("port"), slot.Port}});
    }
    object.insert(QStringLiteral("slots"), slotList);
    if (job.Label) {
        object.insert(QStringLiteral("label"),
                      QJsonObject{{QStringLiteral("template"), job.Label->Template},
                                  {QStringLiteral("printer"), job.Label->Printer}});
    }
    QByteArray text = "// written again\n";
    for (const QByteArray &line : QJsonDocument(object).toJson().split('\n')) {
        text += "  // \"name\": \"not this\",\n" + line + '\n';
    }
    return text;
}

struct Outcome {
    std::optional<StationJob> Job;
    std::optional<StationJobError> Error;
};

Outcome Parse(const QByteArray &text) {
    Outcome outcome;
    try {
        outcome.Job = ParseStationJob(text, kFolder, kSerialDir);
    } catch (const StationJobError &error) {
        outcome.Error = error;
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const Outcome first = Parse(text);
    const Outcome second = Parse(text);

    const QByteArray stripped = WithoutCommentLines(text);
    FUZZ_REQUIRE(stripped.count('\n') == text.count('\n'), QStringLiteral("comments took lines"));
    const QList<QByteArray> lines = text.split('\n');
    const QList<QByteArray> kept = stripped.split('\n');
    for (const int line : LinesStartingInAString(text)) {
        FUZZ_REQUIRE(
            kept.at(line) == lines.at(line),
            QStringLiteral("line %1, inside a string, was taken for a comment").arg(line + 1));
    }

    if (first.Job) {
        FUZZ_REQUIRE(second.Job && Same(*first.Job, *second.Job),
                     QStringLiteral("a second parse differs"));
        FUZZ_REQUIRE(!first.Job->Slots.isEmpty(), QStringLiteral("a job without slots"));
        const QByteArray again = Written(*first.Job);
        const Outcome reread = Parse(again);
        FUZZ_REQUIRE(reread.Job, QStringLiteral("a job written again was refused (%1): %2")
                                     .arg(reread.Error ? static_cast<int>(reread.Error->What) : -1)
                                     .arg(QString::fromUtf8(again)));
        FUZZ_REQUIRE(Same(*first.Job, *reread.Job),
                     QStringLiteral("a job written again reads differently: %1 against %2")
                         .arg(Describe(*first.Job), Describe(*reread.Job)));
        return 0;
    }

    const StationJobError &error = *first.Error;
    FUZZ_REQUIRE(second.Error && second.Error->What == error.What &&
                     second.Error->Detail == error.Detail && second.Error->Slot == error.Slot &&
                     second.Error->Line == error.Line,
                 QStringLiteral("a second parse refuses differently"));
    using K = StationJobError::Kind;
    if (error.What == K::NotJson && error.Line == 0) {
        // Parsed, but not an object.
        FUZZ_REQUIRE(error.Detail.isEmpty(), QStringLiteral("a line-less refusal with words"));
        return 0;
    }
    if (error.What == K::NotJson) {
        FUZZ_REQUIRE(error.Line >= 1 && error.Line <= lines.size(),
                     QStringLiteral("line %1 of %2").arg(error.Line).arg(lines.size()));
        FUZZ_REQUIRE(error.Detail.startsWith(QString::number(error.Line) + QLatin1Char(':')),
                     QStringLiteral("the line told is not the line kept: %1").arg(error.Detail));
        // The comments change no line: the text with its comment lines emptied is refused
        // at the same line, for the same reason. (The line is where the JSON reader noticed
        // the fault, which may be past it, on an empty line.)
        const Outcome bare = Parse(stripped);
        FUZZ_REQUIRE(bare.Error && bare.Error->What == K::NotJson &&
                         bare.Error->Line == error.Line && bare.Error->Detail == error.Detail,
                     QStringLiteral("comment lines moved a fault: line %1 with them, %2 without")
                         .arg(error.Line)
                         .arg(bare.Error ? bare.Error->Line : -1));
        return 0;
    }
    FUZZ_REQUIRE(error.Line == 0, QStringLiteral("a line on a refusal of a value"));
    // The keys a job knows; a slot's and the label's own are named with their prefix when
    // unknown, without it when missing or of the wrong type.
    static const QStringList keys{
        QStringLiteral("name"),  QStringLiteral("profile"),  QStringLiteral("vars"),
        QStringLiteral("slots"), QStringLiteral("label"),    QStringLiteral("history"),
        QStringLiteral("port"),  QStringLiteral("template"), QStringLiteral("printer")};
    static const QStringList known{
        QStringLiteral("name"),           QStringLiteral("profile"),
        QStringLiteral("vars"),           QStringLiteral("slots"),
        QStringLiteral("label"),          QStringLiteral("history"),
        QStringLiteral("slots.label"),    QStringLiteral("slots.port"),
        QStringLiteral("label.template"), QStringLiteral("label.printer")};
    switch (error.What) {
    case K::UnknownKey:
        // The key as written, which may be any text, the empty one too; never one the job knows.
        FUZZ_REQUIRE(!known.contains(error.Detail),
                     QStringLiteral("a known key refused as unknown: %1").arg(error.Detail));
        return 0;
    case K::Missing:
    case K::WrongType:
        FUZZ_REQUIRE(
            keys.contains(error.Detail),
            QStringLiteral("a refusal that names no key of the job: %1").arg(error.Detail));
        return 0;
    case K::DuplicateLabel:
    case K::DuplicatePort:
        FUZZ_REQUIRE(error.Slot > 0, QStringLiteral("a second slot that is the first"));
        return 0;
    case K::NoSlots:
        return 0;
    case K::Unreadable:
    case K::NotJson:
        break;
    }
    fuzz::Fail(QStringLiteral("a refusal of no kind a text can have: %1").arg(int(error.What)));
}
