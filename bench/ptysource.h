#pragma once

#include <QByteArray>
#include <QString>

#include "simptypair.h"

#include <thread>

// A pseudo-terminal whose master side writes a block of bytes as fast as the reader takes
// them: the plain-read baseline the link's own reading is measured against.
class PtySource
{
public:
    PtySource();
    ~PtySource();
    bool open();
    QString devicePath() const { return m_pty.devicePath; }
    // Starts writing `bytes` once; returns at once.
    void send(const QByteArray& bytes);
    void wait();

private:
    sim::PtyPair m_pty;
    std::thread m_writer;
};

// Bytes per second of read(2) on the slave side, reading `size` bytes that source sends.
double plainReadRate(PtySource& source, qint64 size);
