// The utilities against their nearest peers: CRC-16 (bitwise, as specified)
// against boost's table-driven CRC-CCITT; the run-length/Huffman codec
// against zlib's compress/uncompress; the Lua-text reader against parsing
// the same record with sscanf.
#include "main/util/lua/clLuaReader.h"
#include "main/util/lua/clLuaWriter.h"
#include "main/util/text/NsoCodec.h"
#include "main/util/text/crc.h"

#include <benchmark/benchmark.h>
#include <boost/crc.hpp>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> sample(std::size_t n) {
    // Mostly runs of 0x00 and 0xFF with some literals, like packed records.
    std::mt19937 rng(1);
    std::vector<unsigned char> b(n);
    for (auto& c : b) {
        const unsigned r = rng() % 8;
        c = r < 4 ? 0x00 : (r < 6 ? 0xFF : static_cast<unsigned char>(rng()));
    }
    return b;
}

void BM_Crc16(benchmark::State& state) {
    const auto data = sample(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            crc(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc16)->Arg(205)->Arg(65536);

void BM_Crc16Boost(benchmark::State& state) {
    const auto data = sample(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        boost::crc_ccitt_type c;
        c.process_bytes(data.data(), data.size());
        benchmark::DoNotOptimize(c.checksum());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc16Boost)->Arg(205)->Arg(65536);

void BM_NsoRoundTrip(benchmark::State& state) {
    const auto data = sample(static_cast<std::size_t>(state.range(0)));
    std::vector<unsigned char> packed(data.size() * 2 + 1024);
    std::vector<unsigned char> back(data.size() + 1);
    int len = 0;
    for (auto _ : state) {
        encode_NSO(data.data(), static_cast<int>(data.size()), packed.data(), static_cast<int>(packed.size()),
                   &len);
        int in = len;
        int out = 0;
        decode_NSO(packed.data(), &in, back.data(), static_cast<int>(back.size()), &out);
    }
    state.counters["ratio"] = static_cast<double>(len) / static_cast<double>(data.size());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NsoRoundTrip)->Arg(4096)->Arg(65536);

void BM_ZlibRoundTrip(benchmark::State& state) {
    const auto data = sample(static_cast<std::size_t>(state.range(0)));
    std::vector<unsigned char> packed(compressBound(data.size()));
    std::vector<unsigned char> back(data.size());
    uLongf len = 0;
    for (auto _ : state) {
        len = packed.size();
        compress(packed.data(), &len, data.data(), data.size());
        uLongf out = back.size();
        uncompress(back.data(), &out, packed.data(), len);
    }
    state.counters["ratio"] = static_cast<double>(len) / static_cast<double>(data.size());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ZlibRoundTrip)->Arg(4096)->Arg(65536);

struct stRecord {
    teBound<unsigned long, 0, 99999999, 0, 99999999> v[64];
    template <class A> void apply(A& ar) {
        for (int i = 0; i < 64; ++i)
            ar(v[i], "field" + std::to_string(i) + "_");
    }
};

std::string recordText() {
    stRecord r;
    for (int i = 0; i < 64; ++i)
        r.v[i] = static_cast<unsigned long>(i * 1000003 % 99999999);
    std::ostringstream out;
    clLuaWriter w(out);
    r.apply(w);
    return out.str();
}

void BM_LuaReader(benchmark::State& state) {
    const std::string text = recordText();
    for (auto _ : state) {
        std::istringstream in(text);
        clLuaReader reader(in);
        stRecord r;
        r.apply(reader);
        benchmark::DoNotOptimize(r.v[63].get());
    }
}
BENCHMARK(BM_LuaReader);

void BM_SscanfBaseline(benchmark::State& state) {
    const std::string text = recordText();
    for (auto _ : state) {
        std::istringstream in(text);
        stRecord r;
        std::string line;
        int i = 0;
        while (std::getline(in, line) && i < 64) {
            unsigned long v = 0;
            char name[64];
            if (std::sscanf(line.c_str(), "%63s = %lu", name, &v) == 2)
                r.v[i++] = v;
        }
        benchmark::DoNotOptimize(r.v[63].get());
    }
}
BENCHMARK(BM_SscanfBaseline);

} // namespace
