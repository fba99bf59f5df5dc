/*
 * Hands the command line to resetToolMain() and returns its exit status.
 */
#include "resettool/ResetTool.h"

int main(int argc, char** argv)
{
    return resetToolMain(argc, argv);
}
