#pragma once

#include <QtGlobal>

// The images are the resource collection of a static library, so a test
// program registers them itself, as the program's entry does.
inline void register_images()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resource);
        return true;
    }();
    Q_UNUSED(registered);
}
