#pragma once

#include <QString>

// How many of this process's descriptors are open on the file at path.
int descriptors_open_on(const QString& path);
