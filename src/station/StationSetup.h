#pragma once

// A job made ready before the window opens: its file parsed, its profile loaded and checked,
// its vars parsed, the access codes of the environment, the history's store, the label's
// template and printer. Any fault ends the station before a slot is watched, so nothing is sent
// for a job that does not check out.

#include "BatchRunner.h"
#include "StationJob.h"
#include "commands/OptionGroups.h"
#include "labels/LabelTemplate.h"
#include "labels/PrinterDestination.h"

#include <QString>

#include <memory>
#include <optional>

struct StationSetupError {
    enum class Kind {
        // The job file itself (Job says how).
        Job,
        // The profile, the vars or a file of the run (Detail: the command line's message).
        Run,
        // The access codes of the environment (Detail: the message).
        Codes,
        // The history's store (Detail: the message).
        History,
        // The label's template or printer (Label says how).
        Label,
    };
    Kind What = Kind::Job;
    QString Detail;
    StationJobError Job;
    std::optional<LabelError> Label;
};

struct StationSetup {
    StationJob Job;
    // The write every slot runs: the profile, the vars, the blocks, the history's store.
    BatchPlan Plan;
    CodeOptions Codes;
    // The vars' rows are keyed by the unit identity the operator scans.
    bool VarsByUnit = false;
    std::optional<LabelTemplate> Label;
    std::optional<PrinterDestination> Printer;
};

// Throws StationSetupError.
std::unique_ptr<StationSetup> PrepareStation(const QString &jobFile);

// The error in the station's language, in one message.
QString StationSetupErrorText(const StationSetupError &error);
