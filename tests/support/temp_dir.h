// A fresh, empty working folder for one test; the old current folder comes back afterwards.
#pragma once

#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    // The whole content of a file below the folder ("" when missing).
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
    std::string previous_;
};
