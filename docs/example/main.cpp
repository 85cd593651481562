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
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return fail("give the camera's serial port, as in: redfinder /dev/ttyUSB0");
    const QString port = QString::fromLocal8Bit(argv[1]);
    if (!Tarlink.openForCamera(port))
        return fail(portOpenFailureText(Tarlink.openFailure(), port, Tarlink.errorString()));
    Tarsic4_tracking_data_t red{};
    int result = Tarsic.begin();
    if (result == SUCCESS)
        result = Tarsic.trackColor(150, 255, 0, 90, 0, 110);
    if (result == SUCCESS)
        result = Tarsic.getTypeTDataPacket(&red);
    Tarsic.idleCamera();
    Tarsic.end();
    if (result != SUCCESS)
        return fail(result == ERROR_NOT_RESPONDING ? noAnswerText(port) : QString(resultMessage(result)));
    std::printf("red at %d, %d (%d pixels)\n", red.mx, red.my, red.pixels);
}
