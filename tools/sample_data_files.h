// What the picture and sound generators read of the sample station's CSV sources: names, the node
// coordinates, the paths between them and the screen layout, converted from code page 932 to UTF-8.
#pragma once

#include <map>
#include <string>
#include <vector>

struct SampleStation {
    std::vector<std::string> stations;    // destination names, in file order (user slots 64 ..)
    std::vector<std::string> trainNames;  // train names, in file order (user slots 64 ..)
    std::map<int, std::string> typeNames; // type index -> name
    std::map<int, std::string> typeMarks; // type index -> mark
    std::map<int, std::string> places;    // location code -> name from the line database
    std::vector<std::string> vehicles;    // vehicle names by code - 1
    std::vector<int> nodeX, nodeY;        // screen position of every node
    std::vector<std::vector<int>> paths;  // node lists of the base paths
    std::map<int, std::vector<int>> layout;  // location-layout rows by id (fields 1 ..)
    std::map<int, std::vector<int>> boards;  // departure-board rows by id (fields 1 ..)
    std::map<int, int> bansenKind;           // platform length by location
};

// Reads the station from the folder of its CSV files ("2023User*.csv"); exits with a message when a
// file is missing.
SampleStation readSampleStation(const std::string& folder);
// The fields of every line of a CP932 CSV file, as UTF-8; header lines skipped.
std::vector<std::vector<std::string>> readCsv(const std::string& path, int headerLines);
