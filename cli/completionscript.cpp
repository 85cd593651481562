// Writes the client's bash completion script to the file given, at build time.
#include "completion.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Image formats come from plugins, which need an application object.
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("Usage: tarsic4-completion FILE\n", stderr);
        return 64;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(bashCompletion().toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "tarsic4-completion: cannot write %s: %s\n", argv[1], qPrintable(file.errorString()));
        return 73;
    }
    return 0;
}
