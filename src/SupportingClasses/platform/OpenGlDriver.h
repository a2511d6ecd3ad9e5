#pragma once

#include <QString>

// Nothing in the program draws with OpenGL, yet Qt's X11 platform loads the
// OpenGL driver for every window so that one could be added later. Without a
// GPU that driver is llvmpipe with LLVM, some 50 MB resident, and on some
// virtual machines each wake of a process costs in proportion to what it
// has resident (the idle chooser's wake every 2000 ms cost about 1.6 times
// as much with it). Before the application object exists, this tells Qt to
// load none, unless the user has chosen an integration.
void leave_opengl_driver_unloaded();

// What Qt then says once while the application object is made, as it cannot
// make the shared OpenGL context the program asks for; nothing is amiss.
QString unloaded_driver_warning();
