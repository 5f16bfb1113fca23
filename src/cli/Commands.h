#pragma once

// The commands of programator-cli. Each returns the process's exit status.

#include "CliOptions.h"
#include "link/PortNaming.h"

#include <QByteArray>
#include <QStringList>

int RunPorts(const CliOptions &options);
// What `ports` prints: a header and one tab-separated line per port, or one JSON array.
QStringList PortsTable(const QList<PortListing> &listing);
QByteArray PortsJson(const QList<PortListing> &listing);
int RunDevices(const CliOptions &options);
int RunDiff(const CliOptions &options);
