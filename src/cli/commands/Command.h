#pragma once

// A command of programator-cli: the word that names it, the option groups and files it takes,
// and how it runs. Every command is one class in this folder; the parser finds it by its word,
// refuses the options it does not take, and main() runs it.

#include "CliOptions.h"
#include "profile/Profile.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The options that belong to some commands only, in groups defined once (OptionGroups.h).
enum OptionGroup : unsigned {
    kPortOptions = 1u << 0,   // --port
    kBlockOptions = 1u << 1,  // --block
    kTraceOptions = 1u << 2,  // --trace
    kBatchOptions = 1u << 3,  // --watch, --report
    kVarsOptions = 1u << 4,   // --vars
    kOutputOptions = 1u << 5, // -o
    kSecretOptions = 1u << 6, // --include-secrets
    kWriteOptions = 1u << 7,  // --dry-run, --no-verify, --force
};

class Command {
public:
    virtual ~Command() = default;
    // The word on the command line.
    virtual QString Name() const = 0;
    // What the command is, for the parsed options.
    virtual CliCommand Id() const = 0;
    // A write whose profile comes from the history.
    virtual bool Restores() const { return false; }
    // The option groups it takes (OptionGroup bits); those of the others are refused.
    virtual unsigned Groups() const = 0;
    // Whether it opens ports (read, write, verify, restore): it needs --port or --watch and
    // the access codes of the environment.
    virtual bool TalksToDevices() const { return false; }
    // How many files follow the command; -1 for as many as the options call for.
    virtual int Files() const { return 0; }
    // Runs the parsed command; returns the process's exit status.
    virtual int Run(const CliOptions &options) const = 0;
};

// The command a word names, or nullptr.
const Command *CommandNamed(const QString &name);
// The command parsed options ask for.
const Command &CommandFor(const CliOptions &options);

// A run that ends before anything was sent: its message and exit status.
struct FileFailure {
    int Exit;
    QString Message;
};

// A whole input file ("-": standard input). Throws FileFailure.
QByteArray ReadWholeFile(const QString &path);
// A profile file, read and checked before any port is opened. Throws FileFailure.
Profile LoadProfile(const QString &path);
