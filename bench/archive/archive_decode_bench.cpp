// Archive decoding speed: a large LZ file and a large Huffman file, in MB/s of output, beside zlib's
// inflate of the same bytes in the same run. After the runs each decoder's speed is printed as a
// multiple of zlib's (our MB/s over zlib's, higher is better; the medians when repeated). The
// "coded/plain" counter is the size of the coded bytes over the plain ones.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "archive/huffman.h"
#include "archive/lz.h"
#include "tests/support/archive_writer.h"

namespace {

// 16 MiB like the game's assets: timetable text with repeats and numbers, and runs of noisy bytes
// standing in for picture and sound data.
const std::string& contents() {
    static const std::string data = [] {
        std::string s;
        uint32_t x = 12345;
        char line[96];
        while (s.size() < (16u << 20)) {
            x = x * 1103515245u + 12345u;
            if ((x >> 28) < 11) {
                std::snprintf(line, sizeof line, "%04u,普通,%02u:%02u,%u,Vd2023tr%02u.ogg\r\n", (x >> 8) % 9000,
                              (x >> 4) % 24, (x >> 12) % 60, (x >> 18) % 12, (x >> 3) % 32);
                s += line;
            } else {
                for (int i = 0; i < 64; ++i) {
                    x = x * 1103515245u + 12345u;
                    s.push_back((char)((x >> 24) & 0x3F));
                }
            }
        }
        s.resize(16u << 20);
        return s;
    }();
    return data;
}

void report(benchmark::State& state) {
    const double bytes = (double)contents().size() * (double)state.iterations();
    state.SetBytesProcessed((int64_t)bytes);
    state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

void BM_DecodeArchiveLz(benchmark::State& state) {
    static const std::string stream = encodeArchiveLz(contents());
    std::vector<uint8_t> out(contents().size());
    for (auto _ : state) {
        int64_t n = decodeArchiveLz((const uint8_t*)stream.data(), stream.size(), out.data(), out.size());
        if (n != (int64_t)out.size()) state.SkipWithError("LZ decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["coded/plain"] = (double)stream.size() / (double)contents().size();
    report(state);
}

void BM_DecodeArchiveHuffman(benchmark::State& state) {
    static const std::string stream = encodeArchiveHuffman(contents());
    std::vector<uint8_t> out(contents().size());
    for (auto _ : state) {
        int64_t n = decodeArchiveHuffman((const uint8_t*)stream.data(), stream.size(), out.data(), out.size());
        if (n != (int64_t)out.size()) state.SkipWithError("Huffman decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["coded/plain"] = (double)stream.size() / (double)contents().size();
    report(state);
}

void BM_ZlibInflate(benchmark::State& state) {
    static const std::string stream = [] {
        uLongf size = compressBound(contents().size());
        std::string s(size, '\0');
        compress2((Bytef*)s.data(), &size, (const Bytef*)contents().data(), contents().size(), Z_DEFAULT_COMPRESSION);
        s.resize(size);
        return s;
    }();
    std::vector<uint8_t> out(contents().size());
    for (auto _ : state) {
        uLongf size = out.size();
        if (uncompress(out.data(), &size, (const Bytef*)stream.data(), stream.size()) != Z_OK) {
            state.SkipWithError("inflate failed");
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["coded/plain"] = (double)stream.size() / (double)contents().size();
    report(state);
}

// The console report, then each decoder's MB/s over zlib inflate's: of the median when the runs are
// repeated, else of the last run. The report is always the console's; --benchmark_out writes JSON.
class SpeedRatioReporter : public benchmark::ConsoleReporter {
public:
    // Coloured on a terminal only, as the library's own report is.
    SpeedRatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median)) continue;
            auto counter = run.counters.find("MB/s");
            if (counter == run.counters.end()) continue;
            Speed& speed = speeds_[run.run_name.function_name];
            if (median || !speed.median) speed = {counter->second.value, median};
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto zlib = speeds_.find("BM_ZlibInflate");
        if (zlib == speeds_.end() || zlib->second.mbs <= 0) return;
        for (const char* name : {"BM_DecodeArchiveLz", "BM_DecodeArchiveHuffman"}) {
            auto it = speeds_.find(name);
            if (it == speeds_.end()) continue;
            std::printf("%s: %.2fx zlib inflate (%.1f MB/s over %.1f MB/s)\n", name, it->second.mbs / zlib->second.mbs,
                        it->second.mbs, zlib->second.mbs);
        }
        std::fflush(stdout);
    }

private:
    struct Speed {
        double mbs = 0;
        bool median = false;
    };
    std::map<std::string, Speed> speeds_;
};

}  // namespace

BENCHMARK(BM_DecodeArchiveLz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeArchiveHuffman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SpeedRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
