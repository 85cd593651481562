#include "simerrors.h"

namespace sim {

QByteArray errorLine(int code)
{
    // Each text's byte sum is what the host maps back to the code; the trailing
    // fault number is chosen to make the sum come out right.
    static const char* const texts[] = {
        "ERR image data timeout E92",     // -10
        "ERR sensor I2C bus timeout E96", // -11
        "ERR disk I/O bad E90",           // -12
        "ERR micro SD card damaged E40",  // -13
        "ERR file system not known E970", // -14
        "ERR card not found E920",        // -15
        "ERR disk is full E995",          // -16
        "ERR root is full E998",          // -17
        "ERR bad entry name E9500",       // -18
        "ERR wrong path element E9",      // -19
        "ERR write not allowed E990",     // -20
        "ERR file change denied E500",    // -21
        "ERR file missing E910",          // -22
        "ERR entry name in use E960",     // -23
        "ERR folder link missing E9500",  // -24
        "ERR folder not empty E9500",     // -25
        "ERR no directory E91",           // -26
        "ERR no file E91",                // -27
    };
    if (code > -10 || code < -27)
        return {};
    return QByteArray(texts[-10 - code]);
}

} // namespace sim
