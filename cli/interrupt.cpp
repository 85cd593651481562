#include "interrupt.h"

#include "globals.h"
#include "progressline.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> caught{0};
std::atomic<bool> outputClosed{false};
std::atomic<bool> closedOutputEnds{false};
std::atomic<bool> accepted{false};
std::atomic<bool> stopping{true};
int wakePipe[2] = {-1, -1};

// The run gets this long to wind up after a signal before it is cut short.
constexpr auto Grace = std::chrono::milliseconds(900);
// A call started just after the signal is stopped within this.
constexpr auto StopAgain = std::chrono::milliseconds(10);

void onSignal(int signal)
{
    int expected = 0;
    caught.compare_exchange_strong(expected, signal);
    Tarsic.requestStop();
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &byte, 1);
}

// Keeps stopping the calls the run still makes, and ends the process when winding up
// takes longer than the grace time: output is flushed, a half-written image was never
// given its name.
void watch()
{
    char byte;
    while (::read(wakePipe[0], &byte, 1) < 0) {
    }
    const auto until = std::chrono::steady_clock::now() + Grace;
    while (std::chrono::steady_clock::now() < until) {
        if (stopping.load())
            Tarsic.requestStop();
        std::this_thread::sleep_for(StopAgain);
    }
    clearProgressLine();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(interruptAccepted() ? 0 : interruptStatus());
}

} // namespace

void installInterruptHandling()
{
    if (::pipe(wakePipe) != 0)
        return;
    std::thread(watch).detach();
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interrupted()
{
    return caught.load() != 0 || outputClosed.load();
}

int interruptStatus()
{
    const int signal = caught.load();
    return signal != 0 ? 128 + signal : 0;
}

void endOnClosedOutput()
{
    std::signal(SIGPIPE, SIG_IGN);
    closedOutputEnds = true;
}

bool noteOutputClosed()
{
    if (!closedOutputEnds.load())
        return false;
    outputClosed = true;
    return true;
}

void acceptInterrupt()
{
    accepted = true;
}

bool interruptAccepted()
{
    return accepted.load();
}

void keepStopping(bool on)
{
    stopping = on;
}
