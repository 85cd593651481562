#pragma once
// What every benchmark prints its figures with, and the plain terminal the library is
// compared against.
#include <QString>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <vector>

// One figure a line, NAME VALUE UNIT, at once: a slow run still shows what it has.
inline void figure(const char* name, double value, const char* unit)
{
    std::printf("%s %.6g %s\n", name, value, unit);
    std::fflush(stdout);
}

// The upper middle of the values; 0 for none.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A terminal opened raw at 230400 baud, as the library leaves a camera's line; -1 if it
// does not open.
inline int openRawTerminal(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return -1;
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B230400);
    ::cfsetospeed(&tio, B230400);
    ::tcsetattr(fd, TCSANOW, &tio);
    return fd;
}
