#pragma once

#include "operations.h"

// How far a command that waits for the camera has come, as one updating line on standard
// error: a percentage and the time left where the camera says how much is coming, else the
// time so far. Only on a terminal.

bool errorIsTerminal();

// Sets the camera's progress observer on the calling thread (the device thread), and clears
// the line and the observer again when it goes away.
class ProgressLine
{
public:
    ProgressLine();
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
};

// Clears a line still shown; for a run that ends abruptly. Async-signal-safe.
void clearProgressLine();
