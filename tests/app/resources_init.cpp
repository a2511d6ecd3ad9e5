#include <QtGlobal>

// The images are a static library's resource collection: register them once
// for the whole test program, as the program's entry does.
static int register_images()
{
    Q_INIT_RESOURCE(resource);
    return 0;
}
static const int images_registered = register_images();
