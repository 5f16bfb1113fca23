/*
 * Picks the worse of two exit statuses by rank, since their numbers do not sort by severity:
 * kExitLabel (4) ranks below kExitDiffers (1).
 */
#include "ExitStatus.h"

namespace {

int Rank(int status) {
    switch (status) {
    case kExitDevice:
        return 5;
    case kExitUsage:
        return 4;
    case kExitInterrupted:
        return 3;
    case kExitDiffers:
        return 2;
    case kExitLabel:
        return 1;
    default:
        return 0;
    }
}

} // namespace

int WorseExit(int a, int b) {
    return Rank(a) >= Rank(b) ? a : b;
}
