#pragma once

// A command of programator-cli: the word that names it, the option groups and files it takes,
// its own options record, and how it runs. Every command is one class in this folder; the
// parser finds it by its word, refuses the options of the groups it does not take, and the
// command parses the rest into its record before anything runs.

#include "ExitStatus.h"
#include "commands/OptionGroups.h"
#include "profile/Profile.h"

#include <QByteArray>
#include <QString>

#include <functional>

class Command {
public:
    virtual ~Command() = default;
    // The word on the command line.
    virtual QString Name() const = 0;
    // The option groups it takes (OptionGroup bits); those of the others are refused.
    virtual unsigned Groups() const = 0;
    // Whether it opens ports (read, write, verify, restore): it needs --port or --watch and
    // the access codes of the environment.
    virtual bool TalksToDevices() const { return false; }
    // How many files follow the command; -1 for as many as the options call for.
    virtual int Files() const { return 0; }
    // Parses the command line into the command's own options and returns the run of them,
    // which gives the process's exit status. Throws UsageError.
    virtual std::function<int()> Parse(const CommandLine &line) const = 0;
};

// A command with its options record: parsed first, whole, then run.
template <typename Options> class CommandWith : public Command {
public:
    std::function<int()> Parse(const CommandLine &line) const final {
        return [this, options = ParseOptions(line)] { return Run(options); };
    }
    // Throws UsageError.
    virtual Options ParseOptions(const CommandLine &line) const = 0;
    virtual int Run(const Options &options) const = 0;
};

// The command a word names, or nullptr.
const Command *CommandNamed(const QString &name);

// A run that ends before anything was sent: its message and exit status.
struct FileFailure {
    int Exit;
    QString Message;
};

// A whole input file ("-": standard input). Throws FileFailure.
QByteArray ReadWholeFile(const QString &path);
// A profile file, read and checked before any port is opened. Throws FileFailure.
Profile LoadProfile(const QString &path);
