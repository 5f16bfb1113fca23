#pragma once

// The commands of programator-cli, one class each in commands/. Each returns the process's
// exit status.

#include "commands/Command.h"
#include "commands/PortsCommand.h"
