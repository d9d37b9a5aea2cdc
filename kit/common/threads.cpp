// Worker threads with a Windows-style exit code: started, polled while active, then closed (joined).
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "kit/win32.h"

namespace {

constexpr int kMaxThreads = 8;

struct Worker {
    int used = 0;
    pthread_t thread{};
    int (*body)() = nullptr;
    std::atomic<int> exitCode{STILL_ACTIVE};
};

std::mutex workersMutex;
Worker workers[kMaxThreads];

void* runWorker(void* arg) {
    Worker* w = (Worker*)arg;
    int code = w->body();
    // A body that returns the value meaning "still active" would never be seen to end.
    w->exitCode = code == STILL_ACTIVE ? 0 : code;
    return nullptr;
}

Worker* workerOf(int handle) {
    return handle >= 0 && handle < kMaxThreads && workers[handle].used == 1 ? &workers[handle] : nullptr;
}

}  // namespace

int createWorkerThread(int (*body)()) {
    if (!body) return -1;
    std::lock_guard<std::mutex> guard(workersMutex);
    for (int h = 0; h < kMaxThreads; ++h) {
        Worker& w = workers[h];
        if (w.used) continue;
        w.body = body;
        w.exitCode = STILL_ACTIVE;
        if (pthread_create(&w.thread, nullptr, runWorker, &w) != 0) return -1;
        w.used = 1;
        return h;
    }
    return -1;
}

int getExitCodeThread(int thread, int* exitCode) {
    std::lock_guard<std::mutex> guard(workersMutex);
    Worker* w = workerOf(thread);
    if (!w) return -1;
    if (exitCode) *exitCode = w->exitCode;
    return 0;
}

int closeThreadHandle(int thread) {
    pthread_t joining;
    {
        std::lock_guard<std::mutex> guard(workersMutex);
        Worker* w = workerOf(thread);
        if (!w) return -1;
        joining = w->thread;
        w->used = 2;  // being closed: no other close takes it, no create reuses it
    }
    pthread_join(joining, nullptr);
    std::lock_guard<std::mutex> guard(workersMutex);
    workers[thread].used = 0;
    return 0;
}

void sleepThread(int ms) {
    if (ms <= 0) {
        sched_yield();
        return;
    }
    timespec left{ms / 1000, (long)(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
