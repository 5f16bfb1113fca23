#include "StationSetup.h"

#include "commands/DeviceCommand.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString JobErrorText(const StationJobError &error) {
    QString text;
    switch (error.What) {
    case StationJobError::Kind::Unreadable:
        text = QCoreApplication::translate("Station", "Nie można odczytać pliku zadania (%1).")
                   .arg(error.Detail);
        break;
    case StationJobError::Kind::NotJson:
        text = QCoreApplication::translate(
                   "Station", "Plik zadania nie jest poprawnym plikiem JSON (wiersz %1).")
                   .arg(error.Detail);
        break;
    case StationJobError::Kind::UnknownKey:
        text = QCoreApplication::translate("Station", "Nieznany klucz „%1”.").arg(error.Detail);
        break;
    case StationJobError::Kind::Missing:
        text = QCoreApplication::translate("Station", "Brak wartości „%1”.").arg(error.Detail);
        break;
    case StationJobError::Kind::WrongType:
        text = QCoreApplication::translate("Station", "Niewłaściwy rodzaj wartości „%1”.")
                   .arg(error.Detail);
        break;
    case StationJobError::Kind::NoSlots:
        text = QCoreApplication::translate("Station", "Zadanie nie ma ani jednego gniazda.");
        break;
    case StationJobError::Kind::DuplicateLabel:
        text = QCoreApplication::translate("Station", "Dwa gniazda mają tę samą nazwę „%1”.")
                   .arg(error.Detail);
        break;
    case StationJobError::Kind::DuplicatePort:
        text = QCoreApplication::translate("Station", "Dwa gniazda wskazują ten sam port %1.")
                   .arg(error.Detail);
        break;
    }
    if (error.Slot >= 0) {
        text = QCoreApplication::translate("Station", "Gniazdo %1: ").arg(error.Slot + 1) + text;
    }
    return text;
}

// The vars file, and the blocks its rows write beyond the profile's: as a batch of the command
// line takes them, every block a row holds, and the encoder and the master when a row gives
// its unit a new access code. Throws FileFailure.
void TakeVars(StationSetup &setup) {
    BatchPlan &plan = setup.Plan;
    try {
        plan.Vars = ParseVars(ReadWholeFile(setup.Job.Vars));
    } catch (const VarsError &error) {
        throw FileFailure{kExitUsage, setup.Job.Vars + QStringLiteral(": ") + error.Message};
    }
    QList<BlockId> blocks = plan.Job.Blocks;
    for (const DeviceVars &row : std::as_const(plan.Vars.Rows)) {
        for (const BlockId block : kAllBlocks) {
            if (row.Holds(block) && !blocks.contains(block)) {
                blocks.append(block);
            }
        }
        const AccessCodes codes = CodesFor(setup.Codes, &row);
        if (codes.New.compare(codes.Current, Qt::CaseInsensitive) != 0) {
            for (const BlockId block : {BlockId::Encoder, BlockId::Master}) {
                if (!blocks.contains(block)) {
                    blocks.append(block);
                }
            }
        }
    }
    // In the order every run writes them.
    plan.Job.Blocks.clear();
    for (const BlockId block : kAllBlocks) {
        if (blocks.contains(block)) {
            plan.Job.Blocks.append(block);
        }
    }
}

} // namespace

std::unique_ptr<StationSetup> PrepareStation(const QString &jobFile) {
    auto setup = std::make_unique<StationSetup>();
    try {
        setup->Job = LoadStationJob(jobFile);
    } catch (const StationJobError &error) {
        throw StationSetupError{StationSetupError::Kind::Job, {}, error, {}};
    }
    const StationJob &job = setup->Job;
    try {
        setup->Codes = TakeCodes();
    } catch (const UsageError &error) {
        throw StationSetupError{StationSetupError::Kind::Codes, error.Message, {}, {}};
    }

    // The slots are watched the way the command line's --watch watches its pattern. The vars
    // are the station's own business (a row by the unit scanned, or by the slot's port as its
    // device comes), so the run is prepared without them and they are added below.
    DeviceRunOptions options;
    QStringList paths;
    for (const StationSlot &slot : job.Slots) {
        paths.append(slot.Path);
    }
    options.Batch.WatchPattern = paths.join(QLatin1Char(' '));
    options.HistoryStore = job.History;
    options.Codes = setup->Codes;
    try {
        PrepareDeviceRun(
            options, JobKind::Write,
            [&](BatchPlan &plan) {
                LoadSourceProfile(job.Profile, plan);
                // Every block written whatever the unit holds, and read back: a
                // unit leaves the fixture verified or not at all.
                plan.Job.DryRun = false;
                plan.Job.Force = true;
                plan.Job.ReadBack = true;
            },
            setup->Plan);
        if (!job.Vars.isEmpty()) {
            TakeVars(*setup);
        }
    } catch (const FileFailure &failure) {
        throw StationSetupError{StationSetupError::Kind::Run, failure.Message, {}, {}};
    }
    setup->VarsByUnit = !job.Vars.isEmpty() && setup->Plan.Vars.ByUnit;

    if (job.Label) {
        try {
            setup->Label = LabelTemplate::Load(job.Label->Template);
            setup->Printer = PrinterDestination::Parse(job.Label->Printer);
        } catch (const LabelError &error) {
            throw StationSetupError{StationSetupError::Kind::Label, {}, {}, error};
        }
    }
    return setup;
}

QString StationSetupErrorText(const StationSetupError &error) {
    switch (error.What) {
    case StationSetupError::Kind::Job:
        return JobErrorText(error.Job);
    case StationSetupError::Kind::Label:
        return QCoreApplication::translate("Station", "Etykieta: %1")
            .arg(error.Label ? error.Label->Text() : QString());
    case StationSetupError::Kind::Run:
    case StationSetupError::Kind::Codes:
    case StationSetupError::Kind::History:
        break;
    }
    return error.Detail;
}
