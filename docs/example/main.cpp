#include <tarsic4/globals.h>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 || !Tarlink.openForCamera(argv[1]) || Tarsic.begin() != SUCCESS)
        return 1;
    Tarsic4_tracking_data_t red{};
    if (Tarsic.trackColor(150, 255, 0, 90, 0, 110) == SUCCESS && Tarsic.getTypeTDataPacket(&red) == SUCCESS)
        std::printf("red at %d, %d (%d pixels)\n", red.mx, red.my, red.pixels);
    Tarsic.idleCamera();
    Tarsic.end();
}
