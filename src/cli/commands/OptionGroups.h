#pragma once

// The options of programator-cli, each defined once, and which command takes which: --json
// belongs to every command; the others come in groups (Command.h) that a command takes or
// refuses.

#include "commands/Command.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

struct CommandLineOptions {
    CommandLineOptions();

    // Where: the devices.
    QCommandLineOption Port;
    QCommandLineOption PortsFrom;
    // What: the blocks, and the line's bytes.
    QCommandLineOption Block;
    QCommandLineOption Trace;
    // Many devices.
    QCommandLineOption Vars;
    QCommandLineOption Watch;
    QCommandLineOption Report;
    // read
    QCommandLineOption Output;
    QCommandLineOption Secrets;
    // write
    QCommandLineOption DryRun;
    QCommandLineOption NoVerify;
    QCommandLineOption Force;
    // Every command.
    QCommandLineOption Json;

    // In the order --help lists them.
    QList<QCommandLineOption> InHelpOrder() const;
};

// Refuse an option given to a command that does not take its group ("--trace is only for
// read, write and verify."): first those of the devices and the batch, then those of one
// command alone. Throw UsageError.
void RefuseDeviceOptionsNotTaken(const QCommandLineParser &parser,
                                 const CommandLineOptions &options, const Command &command);
void RefuseCommandOptionsNotTaken(const QCommandLineParser &parser,
                                  const CommandLineOptions &options, const Command &command);
