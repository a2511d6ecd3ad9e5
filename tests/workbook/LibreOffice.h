#pragma once

#include <string>
#include <vector>

using CsvTable = std::vector<std::vector<std::string>>;

// LibreOffice headless with a profile of its own in profile_folder, so tests
// neither touch nor wait for a user's. Converts all files in one start-up
// (each costs seconds); false when it did not run.
bool libreoffice_convert(const std::vector<std::string>& files, const std::string& format,
                         const std::string& out_folder, const std::string& profile_folder);

// Every sheet to "<name>-<sheet>.csv", UTF-8, with values in full rather than as formatted.
constexpr const char* csv_every_sheet = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1";

CsvTable read_csv(const std::string& path);
