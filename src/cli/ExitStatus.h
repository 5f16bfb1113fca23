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
    // Stopped by Ctrl-C or SIGTERM.
    kExitInterrupted = 130,
};

// The worse of two statuses: a device fault over a refusal over a stop before the device was
// done over a difference over success.
int WorseExit(int a, int b);
