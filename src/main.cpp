/*
 * Passes the arguments to run_caldrix, whose result becomes the exit status.
 */
#include "ApplicationStart.h"

int main(int argc, char** argv)
{
    return run_caldrix(argc, argv);
}
