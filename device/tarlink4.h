#pragma once

#include <QElapsedTimer>

#include <cstddef>
#include <cstdint>

// Byte-level serial link with the interface of a microcontroller serial port. Every
// operation works on the global port object Tarlink.
class Tarlink4
{
public:
    Tarlink4();
    explicit Tarlink4(int port);

    void begin(unsigned long baud);
    void end();
    int read();
    size_t write(uint8_t c);
    size_t write(const char* str);
    size_t write(const uint8_t* buffer, size_t size);
    int available();
    void flush();
    int peek();
    void delayMilliseconds(unsigned long ms);
    unsigned long milliseconds();
    // True once the port was told to give up (the program is closing).
    bool interrupted() const;
    // True once the line hung up or failed (see LinkPort::lineLost).
    bool lineLost() const;
    // The rate the line runs at now.
    long baudRate() const;

private:
    class Sleep
    {
    public:
        static void msleep(unsigned long msecs);
    };

    int _port;
    QElapsedTimer _timer;
};
