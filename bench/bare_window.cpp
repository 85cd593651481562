// A bare Qt window, the yardstick of bench_startup: the same toolkit, nothing of our own.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Tarsic4GUI")));
    window.resize(908, 701);
    window.show();
    return app.exec();
}
