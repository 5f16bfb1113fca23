// A unit's label never shows a secret, whatever its template holds. Two units are made that
// differ only in their secrets (the SIM PIN and the GPRS password in the device's profile, and
// the access codes of their vars row, which also sets the PIN and password), each with its own
// sentinel values; their labels are made the way every front end makes them (LabelValuesOf) and
// rendered with the fuzzed template. The property:
// - the two units' label values are the same, and none holds a sentinel;
// - the two labels are the same bytes (a ZPL label; a PDF one with its creation time and
//   document id set aside), so no placeholder, escape or layout item reaches a secret.
//
// Input: one byte of mode (bit 0: a layout instead of ZPL), then the template, a zero byte, and
// the unit's identity (its other public values are fixed).

#include "FuzzChecks.h"
#include "cli/DeviceJob.h"
#include "cli/UnitLabel.h"
#include "cli/Vars.h"
#include "history/HistorySink.h"
#include "labels/LabelTemplate.h"

#include <QGuiApplication>
#include <QRegularExpression>

#include <array>
#include <cstdlib>

namespace {

struct Secrets {
    QString Pin;
    QString Password;
    QString Code;
    QString NewCode;
};

// Each set's values are unlike one another and unlike the other set's, so a leak of any of them
// shows as a difference between the two labels.
const std::array<Secrets, 2> kSecrets{{
    {QStringLiteral("8147"), QStringLiteral("pwSentinelAlpha"), QStringLiteral("A1B2C3D4"),
     QStringLiteral("5E6F7A8B")},
    {QStringLiteral("3926"), QStringLiteral("pwSentinelOmega"), QStringLiteral("C0FFEE42"),
     QStringLiteral("9D8C7B6A")},
}};

// The unit as a front end has it after its write passed: the vars row laid over its state (as
// a write does), and the profile read back from it, secrets included.
DeviceResult UnitWith(const Secrets &secrets, const QString &unit) {
    const QByteArray csv = QStringLiteral("unit,code,new_code,slave.SimPin,slave.GprsPassword,"
                                          "slave.PhoneNumber\nU-1,%1,%2,%3,%4,48500100200\n")
                               .arg(secrets.Code, secrets.NewCode, secrets.Pin, secrets.Password)
                               .toUtf8();
    const VarsTable table = ParseVars(csv);
    const DeviceVars *row = VarsForUnit(table, QStringLiteral("U-1"));
    FUZZ_REQUIRE(row && row->Code == secrets.Code && row->NewCode == secrets.NewCode,
                 QStringLiteral("the vars row did not take its codes"));

    ProgramState state;
    state.Slave.GprsApn = QStringLiteral("internet");
    state.Slave.GprsUser = QStringLiteral("fleet");
    state.Slave.DeviceCode = QStringLiteral("0A1B2C");
    ApplyVars(BlockId::Slave, *row, state);
    FUZZ_REQUIRE(state.Slave.SimPin == secrets.Pin && state.Slave.GprsPassword == secrets.Password,
                 QStringLiteral("the vars row did not set the secrets"));

    DeviceResult result;
    result.Port = QStringLiteral("/dev/ttyUSB0");
    result.Unit = unit;
    result.Attempt = QStringLiteral("attempt-1");
    result.Phone = state.Slave.PhoneNumber;
    result.DeviceCode = state.Slave.DeviceCode;
    result.RecordIds = {QStringLiteral("rec-1"), QStringLiteral("rec-2")};
    result.Sha256 = QStringLiteral("ab12");
    PutStateBlock(BlockId::Slave, state, false, result.ReadProfile);
    return result;
}

HistoryRun Run() {
    HistoryRun run;
    run.Station = QStringLiteral("station-7");
    run.Operator = QStringLiteral("anna");
    run.ToolVersion = QStringLiteral("1.0");
    run.Frontend = QStringLiteral("station");
    run.Run = QStringLiteral("run-1");
    return run;
}

QList<const QString *> Fields(const LabelValues &values) {
    return {&values.Unit,     &values.Phone, &values.DeviceCode, &values.Time,   &values.Station,
            &values.Operator, &values.Job,   &values.Sha256,     &values.Records};
}

QStringList AllOf(const Secrets &secrets) {
    return {secrets.Pin, secrets.Password, secrets.Code, secrets.NewCode};
}

// A PDF without what differs between any two renderings: the creation time and the id.
QByteArray Comparable(QByteArray pdf) {
    static const QRegularExpression varying(
        QStringLiteral("/CreationDate \\([^)]*\\)|/ID \\[[^\\]]*\\]|<[0-9a-fA-F]{32}>"));
    return QString::fromLatin1(pdf).replace(varying, QString()).toLatin1();
}

void StartGui() {
    if (QCoreApplication::instance()) {
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_labelsecrets";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

} // namespace

// The system's font configuration keeps its caches for the life of the process, made on the
// first PDF; they are not the program's leaks.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libfreetype\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const bool layout = data[0] & 1;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype split = rest.indexOf('\0');
    const QByteArray text = split < 0 ? rest : rest.left(split);
    const QString unit = split < 0 ? QStringLiteral("U-1") : QString::fromUtf8(rest.mid(split + 1));

    const QString job = QStringLiteral("Fleet A");
    const QDateTime time(QDate(2026, 3, 5), QTime(14, 30), Qt::UTC);
    std::array<LabelValues, 2> values;
    for (size_t i = 0; i < 2; ++i) {
        values[i] = LabelValuesOf(UnitWith(kSecrets[i], unit), job, Run(), time);
    }
    for (size_t f = 0; f < 9; ++f) {
        const QString &field = *Fields(values[0]).at(f);
        FUZZ_REQUIRE(field == *Fields(values[1]).at(f),
                     QStringLiteral("label value %1 follows the secrets").arg(f));
        for (const Secrets &secrets : kSecrets) {
            for (const QString &secret : AllOf(secrets)) {
                FUZZ_REQUIRE(!field.contains(secret) || unit.contains(secret),
                             QStringLiteral("label value %1 holds a secret").arg(f));
            }
        }
    }

    LabelTemplate label;
    try {
        label = LabelTemplate::Parse(
            layout ? LabelTemplate::Format::Pdf : LabelTemplate::Format::Zpl, text);
    } catch (const LabelError &) {
        return 0;
    }
    if (layout) {
        StartGui();
    }
    std::array<QByteArray, 2> rendered;
    for (size_t i = 0; i < 2; ++i) {
        try {
            rendered[i] = label.Render(values[i]);
        } catch (const LabelError &error) {
            // Only a QR code too long for its text; the same for both units.
            FUZZ_REQUIRE(error.What == LabelError::Kind::QrTooLong,
                         QStringLiteral("a render refused: %1").arg(int(error.What)));
            rendered[i] = "refused";
        }
    }
    if (layout) {
        FUZZ_REQUIRE(Comparable(rendered[0]) == Comparable(rendered[1]),
                     QStringLiteral("two units that differ only in secrets got different PDFs"));
        return 0;
    }
    FUZZ_REQUIRE(rendered[0] == rendered[1],
                 QStringLiteral("two units that differ only in secrets got different labels: %1")
                     .arg(QString::fromUtf8(rendered[0])));
    return 0;
}
