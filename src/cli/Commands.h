#pragma once

// The commands of programator-cli. Each returns the process's exit status.

#include "CliOptions.h"

int RunPorts(const CliOptions &options);
int RunDevices(const CliOptions &options);
int RunDiff(const CliOptions &options);
