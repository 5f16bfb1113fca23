#pragma once

#include <QString>

// The device behind COM<index + 1>: on Linux the path in PROGRAMATOR_COM<n> when set,
// otherwise /dev/ttyS<n - 1>; on Windows COM<n>.
QString PortDeviceName(int index);
