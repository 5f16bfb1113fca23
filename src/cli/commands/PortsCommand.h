#pragma once

// `ports`: the serial ports of this machine, with the names the window and /dev/serial give
// them.

#include "commands/Command.h"
#include "link/PortNaming.h"

#include <QByteArray>
#include <QStringList>

class PortsCommand : public Command {
public:
    QString Name() const override { return QStringLiteral("ports"); }
    CliCommand Id() const override { return CliCommand::Ports; }
    unsigned Groups() const override { return 0; }
    int Run(const CliOptions &options) const override;
};

// What `ports` prints: a header and one tab-separated line per port, or one JSON array.
QStringList PortsTable(const QList<PortListing> &listing);
QByteArray PortsJson(const QList<PortListing> &listing);
