// The data-file cipher against raw OpenSSL EVP on the same bytes, in MB/s, at the sizes of the data
// files' blocks (a settings record, a game-data record, a full train block); and a whole block against
// raw EVP timed pass by pass on a game-data record.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "state/cipher.h"
#include "state/container.h"

namespace {

const char* kKey = "BenchKeyOf16Char";

std::vector<uint8_t> bytes(size_t size) {
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) out[i] = (uint8_t)(i * 131 + 7);
    return out;
}

void encryptDataBench(benchmark::State& state) {
    std::vector<uint8_t> plain = bytes((size_t)state.range(0));
    for (auto _ : state) {
        int length = 0;
        uint8_t* cipher = encryptData(kKey, plain.data(), (int)plain.size(), &length);
        benchmark::DoNotOptimize(cipher);
        std::free(cipher);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

void decryptDataBench(benchmark::State& state) {
    std::vector<uint8_t> plain = bytes((size_t)state.range(0));
    int length = 0;
    uint8_t* cipher = encryptData(kKey, plain.data(), (int)plain.size(), &length);
    for (auto _ : state) {
        int back = 0;
        uint8_t* out = decryptData(kKey, cipher, length, &back);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    std::free(cipher);
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

// The same work straight on EVP, into a buffer kept across iterations.
void rawEvp(benchmark::State& state, int encrypt) {
    std::vector<uint8_t> in = bytes((size_t)state.range(0));
    if (!encrypt) {
        int length = 0;
        uint8_t* cipher = encryptData(kKey, in.data(), (int)in.size(), &length);
        in.assign(cipher, cipher + length);
        std::free(cipher);
    }
    std::vector<uint8_t> out(in.size() + 32);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int first = 0, last = 0;
        EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const uint8_t*>(kKey), nullptr, encrypt);
        EVP_CipherUpdate(ctx, out.data(), &first, in.data(), (int)in.size());
        EVP_CipherFinal_ex(ctx, out.data() + first, &last);
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

void rawEvpEncrypt(benchmark::State& state) { rawEvp(state, 1); }
void rawEvpDecrypt(benchmark::State& state) { rawEvp(state, 0); }

// A whole data-file block as the files store it: AES and the XOR layer together, against the raw AES
// above on the same bytes.
const char* kXorKey = "ThirtyTwoCharacterXorKeyForBench";

void encodeBlockBench(benchmark::State& state) {
    std::vector<uint8_t> plain = bytes((size_t)state.range(0));
    for (auto _ : state) {
        int length = 0;
        uint8_t* cipher = encodeBlock(plain.data(), (int)plain.size(), kKey, kXorKey, &length);
        benchmark::DoNotOptimize(cipher);
        std::free(cipher);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

void decodeBlockBench(benchmark::State& state) {
    std::vector<uint8_t> plain = bytes((size_t)state.range(0));
    int length = 0;
    uint8_t* cipher = encodeBlock(plain.data(), (int)plain.size(), kKey, kXorKey, &length);
    for (auto _ : state) {
        int back = 0;
        uint8_t* out = decodeBlock(cipher, length, kXorKey, kKey, &back);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    std::free(cipher);
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

// (<chrono> does not compile under the CP932 execution character set.)
double nowMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

// A whole block against raw EVP on the same bytes, side by side: each iteration times one raw AES pass
// and one block pass right after it, so both see the same load of a shared machine. Reported: the
// ratio of the fastest passes and the median of the pairs' ratios (the figure the block is held to).
void blockAgainstRawEvp(benchmark::State& state, int encrypt) {
    const size_t size = (size_t)state.range(0);
    std::vector<uint8_t> plain = bytes(size);
    int cipherLength = 0;
    uint8_t* cipher = encodeBlock(plain.data(), (int)size, kKey, kXorKey, &cipherLength);
    // Raw AES reads what the block would read: the plain text, or the cipher text before its XOR.
    std::vector<uint8_t> rawIn = encrypt ? plain : std::vector<uint8_t>(cipher, cipher + cipherLength);
    if (!encrypt) scrambleData(kXorKey, rawIn.data(), (int)rawIn.size());
    std::vector<uint8_t> rawOut(rawIn.size() + 32);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::vector<double> raw, block;
    for (auto _ : state) {
        const double t0 = nowMicroseconds();
        int first = 0, last = 0;
        EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const uint8_t*>(kKey), nullptr, encrypt);
        EVP_CipherUpdate(ctx, rawOut.data(), &first, rawIn.data(), (int)rawIn.size());
        EVP_CipherFinal_ex(ctx, rawOut.data() + first, &last);
        benchmark::DoNotOptimize(rawOut.data());
        const double t1 = nowMicroseconds();
        int length = 0;
        uint8_t* out = encrypt ? encodeBlock(plain.data(), (int)size, kKey, kXorKey, &length)
                               : decodeBlock(cipher, cipherLength, kXorKey, kKey, &length);
        benchmark::DoNotOptimize(out);
        std::free(out);
        const double t2 = nowMicroseconds();
        raw.push_back(t1 - t0);
        block.push_back(t2 - t1);
    }
    EVP_CIPHER_CTX_free(ctx);
    std::free(cipher);
    std::vector<double> ratios(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) ratios[i] = block[i] / raw[i];
    std::sort(ratios.begin(), ratios.end());
    state.counters["raw_min_us"] = *std::min_element(raw.begin(), raw.end());
    state.counters["block_min_us"] = *std::min_element(block.begin(), block.end());
    state.counters["ratio_of_mins"] = state.counters["block_min_us"] / state.counters["raw_min_us"];
    state.counters["median_ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0) * 2);
}

void encodeBlockAgainstRawEvp(benchmark::State& state) { blockAgainstRawEvp(state, 1); }
void decodeBlockAgainstRawEvp(benchmark::State& state) { blockAgainstRawEvp(state, 0); }

void scrambleDataBench(benchmark::State& state) {
    std::vector<uint8_t> data = bytes((size_t)state.range(0));
    for (auto _ : state) {
        scrambleData("ThirtyTwoCharacterXorKeyForBench", data.data(), (int)data.size());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

}  // namespace

// 208: gC; 181,328: gD; 1,023,880: 895 train records, the largest train block.
#define CIPHER_SIZES Arg(208)->Arg(8192)->Arg(181328)->Arg(1023880)
BENCHMARK(encryptDataBench)->CIPHER_SIZES;
BENCHMARK(rawEvpEncrypt)->CIPHER_SIZES;
BENCHMARK(decryptDataBench)->CIPHER_SIZES;
BENCHMARK(rawEvpDecrypt)->CIPHER_SIZES;
BENCHMARK(encodeBlockBench)->CIPHER_SIZES;
BENCHMARK(decodeBlockBench)->CIPHER_SIZES;
BENCHMARK(scrambleDataBench)->CIPHER_SIZES;
BENCHMARK(encodeBlockAgainstRawEvp)->Arg(181328);
BENCHMARK(decodeBlockAgainstRawEvp)->Arg(181328);

BENCHMARK_MAIN();
