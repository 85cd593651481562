#pragma once

#include "globals.h"
#include "scriptedpeer.h"

#include <QRegularExpression>
#include <QTest>

// Every test fails on any Qt warning, so thread-affinity and connection mistakes show. The
// one exception is the offscreen platform saying it cannot pass size hints to a window
// system it does not have.
inline void failOnAnyWarning()
{
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("^(?!This plugin does not support propagateSizeHints\\(\\)$)")));
}

// Puts the global camera on a scripted peer and connects to it; the link is closed again
// when the fixture goes away.
class ScriptedCameraFixture
{
public:
    explicit ScriptedCameraFixture(int version = 102)
        : peer(version)
    {
        Tarlink.close();
        Tarlink.open(peer.makeStream());
    }
    ~ScriptedCameraFixture()
    {
        Tarsic.end();
        Tarlink.close();
    }
    // Connects; the connection sequence's commands are then cleared from the record.
    int connect()
    {
        const int result = Tarsic.begin();
        peer.clearCommands();
        return result;
    }

    ScriptedPeer peer;
};

// An error report whose characters add up to `sum` (printable, below 256 characters).
inline QByteArray errorLineWithSum(int sum)
{
    QByteArray line = "ERR ";
    int total = 'E' + 'R' + 'R' + ' ';
    while (sum - total > 'z') {
        line += 'z';
        total += 'z';
    }
    const int rest = sum - total;
    if (rest >= ' ') {
        line += char(rest);
    } else if (rest > 0) {
        // Too small for one printable character: spread it over the last two.
        line.chop(1);
        total -= 'z';
        const int a = (sum - total) / 2;
        line += char(a);
        line += char(sum - total - a);
    }
    return line;
}
