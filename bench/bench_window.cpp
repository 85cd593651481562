// bench_window [FIGURES...]: the window's figures against the simulated camera, offscreen.
#include "windowbench.h"

int main(int argc, char** argv)
{
    return WindowBench::run(argc, argv);
}
