#include "DevSim.h"
