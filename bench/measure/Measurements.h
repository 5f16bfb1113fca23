#pragma once

// The measurements of programator-bench, one file each. Every one appends its figures to the
// table of figure, budget, result and verdict (and, for a read's steps, to the table of where
// its time goes) and returns false when a figure could not be measured; a missed budget is a
// row saying so, not a false.

#include "Table.h"

#include <QString>

#include <vector>

class DevSim;
class Programator;

struct LaunchOptions {
    QString program;   // the tool
    QString yardstick; // the port window's content built the plainest way
    QString yardstickTitle;
    int rounds = 0; // each round launches both, in alternating order
};

// The tool's launch to its port window against the yardstick's, in interleaved rounds; the
// median of the rounds' ratios and their spread; the tool's peak memory.
bool MeasureLaunch(const LaunchOptions &options, std::vector<Row> *rows);

// Each block's whole read command, start to result logged, over its bytes' time on the line.
bool MeasureReadLatency(Programator &programator, int reads, std::vector<Row> *rows);

// Each block's read again with a clock on the link itself: request sent to result logged over
// the line time into `rows`, and the steps in between into `steps`.
bool MeasureReadSteps(int reads, std::vector<Row> *rows, std::vector<Row> *steps);

// Each simple write's command over its frame's time on the line, and its wait for the bytes.
bool MeasureWriteLatency(int writes, std::vector<Row> *rows);

// The lock file the serial port takes on every opening, timed on its own, into `steps`.
void MeasureLockFile(int count, std::vector<Row> *steps);

// The processor time each block's read uses while it waits out its whole time-out.
bool MeasureTimeoutCpu(Programator &programator, DevSim &sim, std::vector<Row> *rows);
