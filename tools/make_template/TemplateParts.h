#pragma once

#include "PackageWriter.h"

// The parts of the shipped template: sheet "TempData" with the labels of
// the serial number (A1) and the note (C1), the column headers in row 2, the
// rows' number formats and widths, and a chart of temperature over time
// whose ranges the save extends to the rows written.
PackageParts template_parts();
