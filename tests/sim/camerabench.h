#pragma once

// A simulated camera on a clock the test moves by hand, for the tests.

#include "simcamera.h"

#include <QTest>

struct Bench {
    qint64 now = 1000;
    sim::Camera camera;

    explicit Bench(sim::CameraOptions options = {})
        : camera(options, [this] { return now; })
    {
    }

    // Everything the camera sends, letting time pass for delayed output. Not for endless streams.
    QByteArray drain(QList<qint32>* rates = nullptr)
    {
        QByteArray out;
        for (qint64 wait = camera.msUntilOutput(); wait >= 0; wait = camera.msUntilOutput()) {
            now += wait;
            const sim::OutputChunk chunk = camera.takeOutput(1 << 24);
            out += chunk.bytes;
            if (rates && !chunk.bytes.isEmpty())
                rates->append(chunk.baud);
        }
        return out;
    }

    QByteArray send(const QByteArray& bytes, QList<qint32>* rates = nullptr)
    {
        camera.receive(bytes, true);
        return drain(rates);
    }

    // The next `count` pieces the camera sends (the reply, then packets of a stream),
    // letting time pass as the camera needs it.
    QList<QByteArray> pull(int count)
    {
        QList<QByteArray> pieces;
        while (pieces.size() < count) {
            const qint64 wait = camera.msUntilOutput();
            if (wait < 0)
                break;
            now += wait;
            const sim::OutputChunk chunk = camera.takeOutput(1 << 24);
            if (!chunk.bytes.isEmpty())
                pieces.append(chunk.bytes);
        }
        return pieces;
    }

    // BM at 19200 and its confirming line end at the new rate.
    void switchRate(qint32 baud)
    {
        QCOMPARE(send("BM " + QByteArray::number(baud) + "\r"), QByteArray("ACK\r"));
        QCOMPARE(send("\r"), QByteArray("ACK\r:"));
        QCOMPARE(camera.baudRate(), baud);
    }
};
