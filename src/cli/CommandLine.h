#pragma once

// The command line, read and checked before any port is opened: the command its first word
// names, with its own options parsed.

#include "commands/OptionGroups.h"

#include <QStringList>

#include <functional>

// Parses the arguments (argv, the program's name first) and returns the run of the command
// they ask for, which gives the process's exit status. --help and --version are answered and
// exit inside. Throws UsageError.
std::function<int()> ParseCommandLine(const QStringList &arguments);

// Whether the arguments ask for a label from a PDF layout (--label FILE.json): only then does
// the program need Qt GUI's painting, and so a QGuiApplication. Parse errors are left for
// ParseCommandLine to report.
bool WantsPdfLabel(const QStringList &arguments);
