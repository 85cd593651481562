#pragma once

#include <QByteArray>

namespace sim {

// The camera's error report for a result code -10 ... -27, without the line end.
// The host tells reports apart by the byte sum of the whole line only.
// Returns an empty array for any other code.
QByteArray errorLine(int code);

} // namespace sim
