// Deleting the temporary files at every exit of a run.
#include "state/temp_files.h"

#include <cstdio>

#include "kit/files.h"

void cleanTempFiles() {
    for (const FoundFile& found : findFiles("Temp\\tmp*.tmp")) {
        if (found.isFolder) continue;
        char path[300];
        std::snprintf(path, sizeof path, "Temp\\%s", found.name.c_str());
        removeFile(path);
    }
}
