#include "ApplicationStart.h"
#include "FirstPaint.h"
#include "LoadMainWindow.h"

// The program's own start-up, as its entry runs it, until the chooser window
// is first painted.
int main(int argc, char** argv)
{
    FirstPaintExit first_paint;
    return run_caldrix(argc, argv, [&](ChooseDevice& chooser) { chooser.window->installEventFilter(&first_paint); });
}
