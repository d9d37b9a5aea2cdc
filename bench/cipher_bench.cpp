// The data-file cipher against raw OpenSSL EVP on the same bytes, in MB/s, at the sizes of the data
// files' blocks (a settings record, a game-data record, a full train block).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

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

BENCHMARK_MAIN();
