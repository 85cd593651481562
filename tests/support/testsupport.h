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
