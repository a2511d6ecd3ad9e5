#pragma once

#include <QCoreApplication>
#include <QString>

// uic names the translation context after the form's class, but both forms must
// look their texts up under the windows' shared object name, so uic is told to
// call this instead (see the --tr option in src/CMakeLists.txt).
inline QString translate_in_main_window(const char* source_text, const char* disambiguation)
{
    return QCoreApplication::translate("MainWindow", source_text, disambiguation);
}
