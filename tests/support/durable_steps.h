// Watches the steps of the kit's durable writes: while a RecordedDurableSteps lives, every write,
// flush, sync, rename, durable removal and folder sync is noted in order (renames, removals and folder
// syncs with the target's system path), then done for real, unless it is the step chosen to fail.
#pragma once

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "kit/files.h"

class RecordedDurableSteps {
public:
    RecordedDurableSteps() {
        events().clear();
        failing() = "";
        failingTarget() = "";
        failingError() = EIO;
        beforeRename() = nullptr;
        beforeRemove() = nullptr;
        setDurableFileSteps(&kSteps);
    }
    ~RecordedDurableSteps() {
        setDurableFileSteps(nullptr);
        beforeRename() = nullptr;
        beforeRemove() = nullptr;
    }
    // The step to fail from now on: "write", "flush", "sync", "rename", "remove", "syncFolder" or
    // "syncFolderHandle" ("" none). "syncFolderHandle" is the sync of the folder itself inside the real
    // "syncFolder", which then decides what its answer means; it is not noted. The failing step sets
    // errno to error. A target (a system path) limits the failure of "rename", "remove" and "syncFolder"
    // to it.
    void fail(const std::string& step, int error = EIO, const std::string& target = "") {
        failing() = step;
        failingError() = error;
        failingTarget() = target;
    }
    // Called with the target's system path before each rename: the moment a killed process would
    // leave its folder as it is then.
    void atRename(std::function<void(const std::string&)> call) { beforeRename() = std::move(call); }
    // The same before each removal of removeFileDurably, with the removed file's system path.
    void atRemove(std::function<void(const std::string&)> call) { beforeRemove() = std::move(call); }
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
    static std::string& failingTarget() {
        static std::string target;
        return target;
    }
    static int& failingError() {
        static int error = EIO;
        return error;
    }
    static std::function<void(const std::string&)>& beforeRename() {
        static std::function<void(const std::string&)> call;
        return call;
    }
    static std::function<void(const std::string&)>& beforeRemove() {
        static std::function<void(const std::string&)> call;
        return call;
    }
    static bool fails(const std::string& step, const std::string& target = "") {
        if (failing() != step || (!failingTarget().empty() && target != failingTarget())) return false;
        errno = failingError();
        return true;
    }
    static bool note(const std::string& step, const std::string& event, const std::string& target = "") {
        events().push_back(event);
        return fails(step, target);
    }
    static size_t write(const void* data, size_t size, FILE* f) {
        return note("write", "write") ? 0 : realDurableFileSteps().write(data, size, f);
    }
    static int flush(FILE* f) { return note("flush", "flush") ? -1 : realDurableFileSteps().flush(f); }
    static int sync(FILE* f) { return note("sync", "sync") ? -1 : realDurableFileSteps().sync(f); }
    static int rename(const char* from, const char* to) {
        if (beforeRename()) beforeRename()(to);
        return note("rename", std::string("rename ") + to, to) ? -1 : realDurableFileSteps().rename(from, to);
    }
    static int remove(const char* path) {
        if (beforeRemove()) beforeRemove()(path);
        return note("remove", std::string("remove ") + path, path) ? -1 : realDurableFileSteps().remove(path);
    }
    static int syncFolder(const char* path) {
        const bool failed = note("syncFolder", std::string("syncFolder ") + path, path);
        return failed ? -1 : realDurableFileSteps().syncFolder(path);
    }
    static int syncFolderHandle(int fd) {
        return fails("syncFolderHandle") ? -1 : realDurableFileSteps().syncFolderHandle(fd);
    }
    static constexpr DurableFileSteps kSteps = {
        .write = write,
        .flush = flush,
        .sync = sync,
        .rename = rename,
        .remove = remove,
        .syncFolder = syncFolder,
        .syncFolderHandle = syncFolderHandle,
    };
};
