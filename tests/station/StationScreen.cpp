// A picture of the station for the README: four slots against four simulated devices, in four
// states at once (PASS, FAIL, programming, waiting), taken on whatever display Qt is given
// (a virtual X display: see scripts/screens). Usage: programator-station-screen OUT.png

#include "DevSim.h"
#include "station/StationSetup.h"
#include "station/StationWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// Stages a station in a temporary folder and saves a picture of its window to the path given as
// the only argument. The job and its files are written first, then the simulated devices start,
// and the window opens on the prepared job. Codes are scanned before any device is linked into its
// slot, so a slot can start as soon as its link appears. The first two slots must end before the
// third is linked, and the fourth never gets a device. It returns 0 once the picture is saved, 2
// for a wrong argument count and 1 for any other failure it checks.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        qWarning("usage: programator-station-screen OUT.png");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("slots"));
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    };
    write(QStringLiteral("fleet-a.json"),
          R"({"programator-profile": 1, "slave": {"GprsApn": "fleet.example"}})");
    // The rows are keyed by unit, so a slot needs a scanned code before it can program: A-0002
    // brings the number 48500100202.
    write(QStringLiteral("units.csv"), "unit,slave.PhoneNumber\nA-0001,48500100201\n"
                                       "A-0002,48500100202\nA-0003,48500100203\n");
    write(QStringLiteral("label.zpl"), "^XA^FO20,20^FDUnit {unit}^FS^XZ\n");
    QDir(dir.path()).mkdir(QStringLiteral("labels"));
    QJsonArray slotList;
    for (int i = 1; i <= 4; ++i) {
        // Ports are relative to the job's folder and count from 1, matching the links made later.
        slotList.append(QJsonObject{{QStringLiteral("label"), QString::number(i)},
                                    {QStringLiteral("port"), QStringLiteral("slots/%1").arg(i)}});
    }
    const QJsonObject job{
        {QStringLiteral("name"), QStringLiteral("Flota A – partia 12")},
        {QStringLiteral("profile"), QStringLiteral("fleet-a.json")},
        {QStringLiteral("vars"), QStringLiteral("units.csv")},
        {QStringLiteral("slots"), slotList},
        {QStringLiteral("label"),
         QJsonObject{{QStringLiteral("template"), QStringLiteral("label.zpl")},
                     {QStringLiteral("printer"),
                      QStringLiteral("file:") + dir.filePath(QStringLiteral("labels"))}}},
        {QStringLiteral("history"), QStringLiteral("history.sqlite")}};
    write(QStringLiteral("job.json"), QJsonDocument(job).toJson());

    // The first two fast, the third at the line's own pace so that it is caught programming.
    std::vector<std::unique_ptr<DevSim>> devices;
    for (int i = 0; i < 3; ++i) {
        devices.push_back(std::make_unique<DevSim>(i < 2 ? QStringList{QStringLiteral("--no-pace")}
                                                         : QStringList{}));
        if (!devices.back()->Start()) {
            return 1;
        }
    }
    // Set before the device is linked, so the second slot meets a silent device from its first
    // exchange and ends as failed.
    devices.at(1)->SetFault(QStringLiteral("silent"));
    std::unique_ptr<StationSetup> setup;
    try {
        setup = PrepareStation(dir.filePath(QStringLiteral("job.json")));
    } catch (const StationSetupError &error) {
        qWarning("%s", qPrintable(StationSetupErrorText(error)));
        return 1;
    }
    StationWindow window(*setup);
    window.resize(1000, 700);
    window.show();
    window.Start();
    // Takes a slot index from 0, while link names count from 1: plug(2) makes slots/3. Only 0 to 2
    // have a device; at() throws beyond that.
    const auto plug = [&](int slot) {
        QFile::link(devices.at(slot)->PortPath(),
                    dir.filePath(QStringLiteral("slots/%1").arg(slot + 1)));
    };
    const auto state = [&](int slot) { return window.Slots().Status(slot).State; };
    // Each scan goes to the next waiting slot in order, so the codes land in slots 0, 1 and 2.
    window.Scan(QStringLiteral("A-0001"));
    window.Scan(QStringLiteral("A-0002"));
    window.Scan(QStringLiteral("A-0003"));
    plug(0);
    plug(1);
    if (!QTest::qWaitFor([&] { return state(0) == SlotState::Passed; }, 60000) ||
        !QTest::qWaitFor([&] { return state(1) == SlotState::Failed; }, 60000) ||
        !QTest::qWaitFor([&] { return window.Slots().Status(0).LabelState == SlotLabel::Printed; },
                         10000)) {
        qWarning("the first two slots did not end");
        return 1;
    }
    // Linked only now, since during the waits above it could have run past the moment the picture
    // needs.
    plug(2);
    if (!QTest::qWaitFor(
            [&] {
                // Read afresh at each poll. With a ProgressMax of 90, the wait ends once Progress
                // is above 30.
                const SlotStatus &third = window.Slots().Status(2);
                return third.State == SlotState::Programming &&
                       third.Progress > third.ProgressMax / 3;
            },
            60000)) {
        qWarning("the third slot did not get under way");
        return 1;
    }
    QTest::qWait(300);
    // The result is kept rather than returned at once, so the slots are stopped even when saving
    // fails.
    const bool saved = window.grab().save(out);
    window.Slots().StopAndWait();
    return saved ? 0 : 1;
}
