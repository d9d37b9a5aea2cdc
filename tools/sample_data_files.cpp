// Reading the sample station's CSV sources for the generators.
#include "tools/sample_data_files.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Converts the whole text in one iconv call into a buffer sized for three output bytes per input
// byte plus 16; any failure ends the program with status 1, so callers never get a partly
// converted text.
std::string toUtf8(const std::string& cp932) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == (iconv_t)-1) {
        std::fprintf(stderr, "sample data: no CP932 conversion\n");
        std::exit(1);
    }
    std::string out(cp932.size() * 3 + 16, '\0');
    char* in = const_cast<char*>(cp932.data());
    size_t inLeft = cp932.size(), outLeft = out.size();
    char* o = out.data();
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == (size_t)-1) {
        std::fprintf(stderr, "sample data: a text is not CP932\n");
        std::exit(1);
    }
    iconv_close(cd);
    // outLeft is the unused tail of the buffer, so cutting it off leaves exactly the converted
    // bytes.
    out.resize(out.size() - outLeft);
    return out;
}

// atoi yields 0 for an empty or non-numeric field, so such fields read as 0 everywhere below.
int number(const std::string& s) { return std::atoi(s.c_str()); }

}  // namespace

std::vector<std::vector<std::string>> readCsv(const std::string& path, int headerLines) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "sample data: %s is missing\n", path.c_str());
        std::exit(1);
    }
    std::stringstream raw;
    raw << f.rdbuf();
    std::stringstream text(toUtf8(raw.str()));
    std::vector<std::vector<std::string>> rows;
    std::string line;
    int n = 0;
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // n++ runs before the empty test, so an empty line among the first headerLines lines still
        // uses up one header line.
        if (n++ < headerLines || line.empty()) continue;
        std::vector<std::string> fields;
        size_t start = 0;
        // Splits on every comma, with no quoting: "a,,b" gives "a", "" and "b", and a trailing
        // comma adds an empty last field.
        for (size_t i = 0; i <= line.size(); ++i) {
            if (i == line.size() || line[i] == ',') {
                fields.push_back(line.substr(start, i - start));
                start = i + 1;
            }
        }
        rows.push_back(fields);
    }
    return rows;
}

SampleStation readSampleStation(const std::string& folder) {
    SampleStation s;
    // A folder "data/sample" and the name "StationDB" give "data/sample/2023UserStationDB.csv".
    auto file = [&](const char* name) { return folder + "/2023User" + name + ".csv"; };
    for (auto& r : readCsv(file("StationDB"), 0)) {
        // A row with a single field still adds an empty name, so later names keep their slot
        // positions.
        std::string name = r.size() > 1 ? r[1] : "";
        if (name == "霧岬≪止≫") name = "当駅止まり";
        s.stations.push_back(name);
    }
    for (auto& r : readCsv(file("TrainNameDB"), 0))
        if (r.size() > 1) s.trainNames.push_back(r[1]);
    for (auto& r : readCsv(file("ShubetsuDB"), 1)) {
        if (r.size() < 3) continue;
        s.typeNames[number(r[0])] = r[1];
        s.typeMarks[number(r[0])] = r[2];
    }
    for (auto& r : readCsv(file("RosenDB"), 1))
        if (r.size() > 1) s.places[number(r[1])] = r[0];
    for (auto& r : readCsv(file("SharyoDB"), 0))
        if (!r.empty() && r[0] != "END") s.vehicles.push_back(r[0]);
    for (auto& r : readCsv(file("ZahyouBase"), 1)) {
        if (r.size() < 3) continue;
        s.nodeX.push_back(number(r[1]));
        // Every node's y is moved 46 pixels down from the file's value.
        s.nodeY.push_back(number(r[2]) + 46);
    }
    for (auto& r : readCsv(file("PathBase"), 1)) {
        if (r.size() < 5 || r[3] == "角度補正") continue;
        std::vector<int> nodes;
        // A node list stops at its first empty or 0 field.
        for (size_t k = 4; k < r.size() && !r[k].empty() && number(r[k]) != 0; ++k) nodes.push_back(number(r[k]));
        s.paths.push_back(nodes);
    }
    for (auto& r : readCsv(file("MSG3"), 1)) {
        std::vector<int> v;
        for (size_t k = 1; k < r.size() && !r[k].empty(); ++k) v.push_back(number(r[k]));
        // The row with id 30 is dropped; a repeated id replaces the earlier row.
        if (!r.empty() && number(r[0]) != 30) s.layout[number(r[0])] = v;
    }
    for (auto& r : readCsv(file("MSG5"), 1)) {
        std::vector<int> v;
        for (size_t k = 1; k < r.size() && !r[k].empty(); ++k) v.push_back(number(r[k]));
        if (!r.empty()) s.boards[number(r[0])] = v;
    }
    // This file has two header lines.
    for (auto& r : readCsv(file("BansenDB"), 2))
        if (r.size() > 1) s.bansenKind[number(r[0])] = number(r[1]);
    return s;
}
