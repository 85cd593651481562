/*
 * Opens the serial port named on the command line, has the camera track a range of reds and prints
 * one tracking result. Each camera step runs only if the one before succeeded, and the first
 * failure is kept in `result`. The camera and port are shut down before that result is turned into
 * a message or a printed line.
 */
#include <tarsic4/globals.h>
#include <tarsic4/portproblems.h>
#include <tarsic4/resultmessages.h>
#include <QCoreApplication>
#include <cstdio>

// Says why on standard error; the program then ends with status 1.
static int fail(const QString& why)
{
    std::fprintf(stderr, "redfinder: %s\n", qPrintable(why));
    return 1;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the serial port needs it
    if (argc != 2)
        return fail("give the camera's serial port, as in: redfinder /dev/ttyUSB0");
    const QString name = QString::fromLocal8Bit(argv[1]);
    tarsic4::LinkPort& port = tarsic4::port;
    tarsic4::Camera& camera = tarsic4::camera;
    if (!port.openForCamera(name))
        return fail(tarsic4::portOpenFailureText(port.openFailure(), name, port.errorString()));
    tarsic4::TrackingResult red{};
    int result = camera.begin();
    if (result == tarsic4::SUCCESS)
        result = camera.trackColor(150, 255, 0, 90, 0, 110);
    if (result == tarsic4::SUCCESS)
        result = camera.getTypeTDataPacket(&red);
    // Runs after a failure too; the results of these calls are dropped so that `result` still
    // holds the first failure.
    camera.idleCamera();
    camera.end();
    port.close();
    if (result != tarsic4::SUCCESS)
        return fail(result == tarsic4::ERROR_NOT_RESPONDING ? tarsic4::noAnswerText(name)
                                                            : QString(tarsic4::resultMessage(result)));
    std::printf("red at %d, %d (%d pixels)\n", red.mx, red.my, red.pixels);
}
