// Archive decoding speed, in MB/s of output, beside zlib's inflate of the same bytes and a plain copy
// of the output (the most any decoder can reach) in the same run, over two sets of files: "mixed", 16
// MiB of timetable text and noisy bytes, and "pictures", the PNG and BMP pictures of the sample
// station's picture folder, each coded as the archive writer stores it. After the runs each decoder's
// speed is printed as a multiple of zlib's (higher is better) and as a share of the copy's (the medians
// when repeated). The "coded/plain" counter is the size of the coded bytes over the plain ones.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "archive/huffman.h"
#include "archive/lz.h"
#include "tests/support/archive_writer.h"

namespace {

using Files = std::vector<std::string>;

// 16 MiB like the game's assets: timetable text with repeats and numbers, and runs of noisy bytes
// standing in for picture and sound data.
const Files& mixed() {
    static const Files files = [] {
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
        return Files{s};
    }();
    return files;
}

// Every picture (PNG or BMP) of the build's sample picture folder, in name order; none when it is not
// there.
bool isPicture(const std::string& name) {
    auto endsWith = [&](const char* ext) {
        size_t n = std::strlen(ext);
        return name.size() > n && strcasecmp(name.c_str() + name.size() - n, ext) == 0;
    };
    return endsWith(".png") || endsWith(".bmp");
}

const Files& pictures() {
    static const Files files = [] {
        std::vector<std::string> names;
        if (DIR* d = opendir(VD_SAMPLE_PICTURES)) {
            while (dirent* e = readdir(d)) {
                if (isPicture(e->d_name)) names.push_back(e->d_name);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        Files out;
        for (const std::string& name : names) {
            std::ifstream in(std::string(VD_SAMPLE_PICTURES) + "/" + name, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (in && !bytes.empty()) out.push_back(bytes);
        }
        return out;
    }();
    return files;
}

struct Corpus {
    const Files& (*files)();
};
const Corpus kMixed{mixed}, kPictures{pictures};

uint64_t plainBytes(const Files& files) {
    uint64_t n = 0;
    for (const std::string& f : files) n += f.size();
    return n;
}

// Each file coded once per coder and kept for the rest of the run.
using Coder = std::string (*)(const std::string&);
const Files& codedFiles(const Corpus& corpus, Coder code) {
    static std::map<std::pair<const Files& (*)(), Coder>, Files> cache;
    auto key = std::make_pair(corpus.files, code);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    Files coded;
    for (const std::string& f : corpus.files()) coded.push_back(code(f));
    return cache[key] = coded;
}

std::string deflateFile(const std::string& bytes) {
    uLongf size = compressBound(bytes.size());
    std::string s(size, '\0');
    compress2((Bytef*)s.data(), &size, (const Bytef*)bytes.data(), bytes.size(), Z_DEFAULT_COMPRESSION);
    s.resize(size);
    return s;
}

// One output buffer per file, of exactly its size.
std::vector<std::vector<uint8_t>> outputsFor(const Files& files) {
    std::vector<std::vector<uint8_t>> out;
    for (const std::string& f : files) out.emplace_back(f.size());
    return out;
}

void report(benchmark::State& state, const Files& plain, const Files& coded) {
    const double bytes = (double)plainBytes(plain) * (double)state.iterations();
    state.SetBytesProcessed((int64_t)bytes);
    state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
    state.counters["coded/plain"] = (double)plainBytes(coded) / (double)plainBytes(plain);
}

// The decoders of the archive and zlib's, each over every file of the set into its own buffer.
template <class Decode>
void runDecoder(benchmark::State& state, const Corpus& corpus, Coder code, Decode decode, const char* what) {
    const Files& plain = corpus.files();
    if (plain.empty()) {
        state.SkipWithError("no files (the sample play folder is not built)");
        return;
    }
    const Files& coded = codedFiles(corpus, code);
    auto out = outputsFor(plain);
    for (auto _ : state) {
        for (size_t i = 0; i < coded.size(); ++i) {
            if (!decode(coded[i], out[i])) state.SkipWithError(what);
            benchmark::DoNotOptimize(out[i].data());
        }
    }
    for (size_t i = 0; i < plain.size(); ++i) {
        if (std::memcmp(out[i].data(), plain[i].data(), plain[i].size()) != 0) state.SkipWithError(what);
    }
    report(state, plain, coded);
}

void BM_DecodeArchiveLz(benchmark::State& state, Corpus corpus) {
    runDecoder(state, corpus, encodeArchiveLz, [](const std::string& s, std::vector<uint8_t>& out) {
        return decodeArchiveLz((const uint8_t*)s.data(), s.size(), out.data(), out.size()) == (int64_t)out.size();
    }, "LZ decode failed");
}

void BM_DecodeArchiveHuffman(benchmark::State& state, Corpus corpus) {
    runDecoder(state, corpus, encodeArchiveHuffman, [](const std::string& s, std::vector<uint8_t>& out) {
        return decodeArchiveHuffman((const uint8_t*)s.data(), s.size(), out.data(), out.size()) == (int64_t)out.size();
    }, "Huffman decode failed");
}

void BM_ZlibInflate(benchmark::State& state, Corpus corpus) {
    runDecoder(state, corpus, deflateFile, [](const std::string& s, std::vector<uint8_t>& out) {
        uLongf size = out.size();
        return uncompress(out.data(), &size, (const Bytef*)s.data(), s.size()) == Z_OK && size == out.size();
    }, "inflate failed");
}

// The physical limit: the plain bytes copied into the same output buffers.
void BM_Memcpy(benchmark::State& state, Corpus corpus) {
    runDecoder(state, corpus, [](const std::string& s) { return s; }, [](const std::string& s, std::vector<uint8_t>& out) {
        std::memcpy(out.data(), s.data(), s.size());
        return true;
    }, "copy failed");
}

// The console report, then per set of files each decoder's MB/s over zlib inflate's and over the
// copy's: of the median when the runs are repeated, else of the last run. The report is always the
// console's; --benchmark_out writes JSON.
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
        for (const char* set : {"mixed", "pictures"}) {
            const double zlib = mbs("BM_ZlibInflate", set), copy = mbs("BM_Memcpy", set);
            for (const char* name : {"BM_DecodeArchiveLz", "BM_DecodeArchiveHuffman"}) {
                const double ours = mbs(name, set);
                if (ours <= 0 || zlib <= 0) continue;
                std::printf("%s/%s: %.2fx zlib inflate (%.1f MB/s over %.1f MB/s)", name, set, ours / zlib, ours, zlib);
                if (copy > 0) std::printf(", %.1f%% of memcpy's %.1f MB/s", 100 * ours / copy, copy);
                std::printf("\n");
            }
        }
        std::fflush(stdout);
    }

private:
    struct Speed {
        double mbs = 0;
        bool median = false;
    };
    double mbs(const char* function, const char* set) const {
        auto it = speeds_.find(std::string(function) + "/" + set);
        return it == speeds_.end() ? 0 : it->second.mbs;
    }
    std::map<std::string, Speed> speeds_;
};

}  // namespace

BENCHMARK_CAPTURE(BM_DecodeArchiveLz, mixed, kMixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeArchiveHuffman, mixed, kMixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZlibInflate, mixed, kMixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memcpy, mixed, kMixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeArchiveLz, pictures, kPictures)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeArchiveHuffman, pictures, kPictures)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZlibInflate, pictures, kPictures)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memcpy, pictures, kPictures)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SpeedRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
