// The daemon.
#include "UProgram.h"

int main(int argc, char** argv)
{
    RunDaemon(argc, argv);
}
