#include "ExitStatus.h"

namespace {

int Rank(int status) {
    switch (status) {
    case kExitDevice:
        return 4;
    case kExitUsage:
        return 3;
    case kExitInterrupted:
        return 2;
    case kExitDiffers:
        return 1;
    default:
        return 0;
    }
}

} // namespace

int WorseExit(int a, int b) {
    return Rank(a) >= Rank(b) ? a : b;
}
