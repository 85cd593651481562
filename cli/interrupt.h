#pragma once

// Ctrl-C, SIGTERM and a closed standard output while the client runs. A signal stops the
// camera call running at that moment (and any started after it, until the client has
// finished), so every command ends within a second; whatever was printed stays printed.

// Catches SIGINT and SIGTERM from now on.
void installInterruptHandling();
// A signal or a closed output ended the run.
bool interrupted();
// 130 after SIGINT, 143 after SIGTERM, 0 when the output was closed or nothing happened.
int interruptStatus();

// For an open-ended stream, whose normal end an interrupt is: a write to a closed pipe
// (SIGPIPE then ignored) ends the run like a signal, and acceptInterrupt() says the run
// ended as it should.
void endOnClosedOutput();
// A write failed with EPIPE; true when that is how this run ends (see endOnClosedOutput).
bool noteOutputClosed();
void acceptInterrupt();
bool interruptAccepted();

// Whether an interrupt still stops the camera's calls; off for the calls that wind a run
// up cleanly (the idle step that ends a stream).
void keepStopping(bool on);
