#pragma once

#include <QString>

// The folder that holds the shipped data files (Assets/...), found from the
// program's own location: <prefix>/share/caldrix for an installed copy, the
// program's folder in the build tree. Empty when neither holds the assets.
QString application_data_directory(const QString& program_directory);

// The path of a shipped data file given its path relative to the
// application data directory; without one, relative is returned unchanged
// and resolves against the working directory.
QString resource_path(const QString& relative, const QString& program_directory);
QString resource_path(const QString& relative);
