#pragma once

// `ports`: the serial ports of this machine, with the names the window and /dev/serial give
// them.

#include "commands/Command.h"
#include "link/PortNaming.h"

#include <QByteArray>
#include <QStringList>

struct PortsOptions {
    bool Json = false;
};

class PortsCommand : public CommandWith<PortsOptions> {
public:
    QString Name() const override { return QStringLiteral("ports"); }
    unsigned Groups() const override { return 0; }
    PortsOptions ParseOptions(const CommandLine &line) const override;
    int Run(const PortsOptions &options) const override;
};

// What `ports` prints: a header and one tab-separated line per port, or one JSON array.
QStringList PortsTable(const QList<PortListing> &listing);
QByteArray PortsJson(const QList<PortListing> &listing);
