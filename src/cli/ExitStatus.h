#pragma once

// The documented exit statuses of programator-cli, and the one ranking that picks the worse of
// two: for a device over its blocks, and for a run over its devices.

enum ExitStatus {
    kExitOk = 0,
    // The device differs from the profile, the two files differ, or a read-back differs.
    kExitDiffers = 1,
    // Bad usage or a bad profile; nothing was sent.
    kExitUsage = 2,
    // The port could not be opened, or the device did not answer or answered corrupt.
    kExitDevice = 3,
    // Every device the run programmed passed, but a label of one could not be printed in the
    // end: the unit is good and still lacks its label.
    kExitLabel = 4,
    // Stopped by Ctrl-C or SIGTERM.
    kExitInterrupted = 130,
};

// The worse of two statuses: a device fault over a refusal over a stop before the device was
// done over a difference over a missing label over success. A label is the least: its unit
// passed, and a device that did not pass needs the operator more.
int WorseExit(int a, int b);
