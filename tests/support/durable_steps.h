// Watches the steps of the kit's durable writes: while a RecordedDurableSteps lives, every write,
// flush, sync, rename and folder sync is noted in order (renames and folder syncs with the target's
// system path), then done for real, unless it is the step chosen to fail.
#pragma once

#include <string>
#include <vector>

#include "kit/files.h"

class RecordedDurableSteps {
public:
    RecordedDurableSteps() {
        events().clear();
        failing() = "";
        setDurableFileSteps(&kSteps);
    }
    ~RecordedDurableSteps() { setDurableFileSteps(nullptr); }
    // The step to fail from now on: "write", "flush", "sync", "rename" or "syncFolder" ("" none).
    void fail(const std::string& step) { failing() = step; }
    const std::vector<std::string>& seen() const { return events(); }
    void forget() { events().clear(); }
    // The targets whose folder sync was reached, in order: the files that a writer put in place.
    std::vector<std::string> syncedTargets() const {
        std::vector<std::string> out;
        for (const std::string& e : events())
            if (e.rfind("syncFolder ", 0) == 0) out.push_back(e.substr(11));
        return out;
    }

private:
    static std::vector<std::string>& events() {
        static std::vector<std::string> list;
        return list;
    }
    static std::string& failing() {
        static std::string step;
        return step;
    }
    static bool note(const std::string& step, const std::string& event) {
        events().push_back(event);
        return failing() == step;
    }
    static size_t write(const void* data, size_t size, FILE* f) {
        return note("write", "write") ? 0 : realDurableFileSteps().write(data, size, f);
    }
    static int flush(FILE* f) { return note("flush", "flush") ? -1 : realDurableFileSteps().flush(f); }
    static int sync(FILE* f) { return note("sync", "sync") ? -1 : realDurableFileSteps().sync(f); }
    static int rename(const char* from, const char* to) {
        return note("rename", std::string("rename ") + to) ? -1 : realDurableFileSteps().rename(from, to);
    }
    static int syncFolder(const char* path) {
        return note("syncFolder", std::string("syncFolder ") + path) ? -1 : realDurableFileSteps().syncFolder(path);
    }
    static constexpr DurableFileSteps kSteps = {
        .write = write,
        .flush = flush,
        .sync = sync,
        .rename = rename,
        .syncFolder = syncFolder,
    };
};
