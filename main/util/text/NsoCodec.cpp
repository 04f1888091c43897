#include "main/util/text/NsoCodec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr int kBits = 9;
constexpr int kEnd = 256;
constexpr int kZeroRun = 256; // 257..356: 1..100 bytes 0x00
constexpr int kFfRun = 356;   // 357..396: 1..40 bytes 0xFF
constexpr int kMaxZeroRun = 100;
constexpr int kMaxFfRun = 40;
constexpr std::uint64_t kTaken = ~std::uint64_t(0);

enum { kOk = 0, kNoMemory = 1, kBad = 2 };

// The module-wide working tables (init_huffman / end_huffman).
struct stTables {
    int symbols = 0; // 2^bits
    int nodes = 0;   // 2 * symbols
    std::vector<std::uint64_t> weight;
    std::vector<int> parent, left, right;
    std::vector<bool> used;
    std::vector<std::vector<unsigned char>> code; // bits, root side first
};

stTables* g_tables = nullptr;
std::mutex g_mutex;

class clBitWriter {
public:
    clBitWriter(unsigned char* out, int capacity) : out_(out), capacity_(capacity) {}
    bool putbit(int bit) {
        const std::int64_t byte = pos_ >> 3;
        if (byte >= capacity_)
            return false;
        if ((pos_ & 7) == 0)
            out_[byte] = 0;
        if (bit)
            out_[byte] = static_cast<unsigned char>(out_[byte] | (0x80u >> (pos_ & 7)));
        ++pos_;
        return true;
    }
    bool putbits(unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i)
            if (!putbit((value >> i) & 1u))
                return false;
        return true;
    }
    std::int64_t bits() const { return pos_; }

private:
    unsigned char* out_;
    std::int64_t capacity_;
    std::int64_t pos_ = 0;
};

class clBitReader {
public:
    clBitReader(const unsigned char* in, int length) : in_(in), length_(length) {}
    // -1 past the end of the input.
    int getbit() {
        if ((pos_ >> 3) >= length_)
            return -1;
        const int bit = (in_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1;
        ++pos_;
        return bit;
    }
    int getbits(int count) {
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const int b = getbit();
            if (b < 0)
                return -1;
            v = (v << 1) | b;
        }
        return v;
    }
    std::int64_t bits() const { return pos_; }

private:
    const unsigned char* in_;
    std::int64_t length_;
    std::int64_t pos_ = 0;
};

bool encode_tree(const stTables& t, int node, clBitWriter& w) {
    // Iterative pre-order: internal nodes as 1 then left and right, leaves as 0 and 9 bits.
    std::vector<int> stack{node};
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        if (n < t.symbols) {
            if (!w.putbit(0) || !w.putbits(static_cast<unsigned>(n), kBits))
                return false;
        } else {
            if (!w.putbit(1))
                return false;
            stack.push_back(t.right[n]);
            stack.push_back(t.left[n]);
        }
    }
    return true;
}

// Reads a subtree; returns its node or -1 on a bad stream.
int decode_tree(stTables& t, clBitReader& r, int& next, int depth) {
    if (depth > t.nodes)
        return -1;
    const int bit = r.getbit();
    if (bit < 0)
        return -1;
    if (bit == 0)
        return r.getbits(kBits);
    if (next >= t.nodes)
        return -1;
    const int node = next++;
    const int l = decode_tree(t, r, next, depth + 1);
    if (l < 0)
        return -1;
    const int rt = decode_tree(t, r, next, depth + 1);
    if (rt < 0)
        return -1;
    t.left[node] = l;
    t.right[node] = rt;
    return node;
}

void clear(stTables& t) {
    std::fill(t.weight.begin(), t.weight.end(), 0);
    std::fill(t.parent.begin(), t.parent.end(), -1);
    std::fill(t.left.begin(), t.left.end(), -1);
    std::fill(t.right.begin(), t.right.end(), -1);
    std::fill(t.used.begin(), t.used.end(), false);
    for (auto& c : t.code)
        c.clear();
}

int encode_huffman_NSO(stTables& t, const std::vector<int>& symbols, unsigned char* out, int capacity,
                       int* outLength) {
    clear(t);
    for (int s : symbols) {
        ++t.weight[static_cast<std::size_t>(s)];
        t.used[static_cast<std::size_t>(s)] = true;
    }
    int inUse = 0;
    for (int s = 0; s < t.symbols; ++s)
        inUse += t.used[static_cast<std::size_t>(s)] ? 1 : 0;

    int last = t.symbols - 1; // the last node created
    int root = -1;
    if (inUse == 1) {
        // Only the end symbol (empty input): a root over that one leaf, code "0".
        const int leaf = symbols.front();
        root = t.symbols;
        t.left[static_cast<std::size_t>(root)] = leaf;
        t.right[static_cast<std::size_t>(root)] = leaf;
        t.code[static_cast<std::size_t>(leaf)] = {0};
    } else {
        for (int k = 0; k < inUse - 1; ++k) {
            int s1 = -1;
            int s2 = -1;
            for (int n = 0; n <= last; ++n) {
                const std::uint64_t w = t.weight[static_cast<std::size_t>(n)];
                if (w == 0 || w == kTaken)
                    continue;
                if (s1 < 0 || w < t.weight[static_cast<std::size_t>(s1)]) {
                    s2 = s1;
                    s1 = n;
                } else if (s2 < 0 || w < t.weight[static_cast<std::size_t>(s2)]) {
                    s2 = n;
                }
            }
            const int node = ++last;
            t.weight[static_cast<std::size_t>(node)] =
                t.weight[static_cast<std::size_t>(s1)] + t.weight[static_cast<std::size_t>(s2)];
            t.left[static_cast<std::size_t>(node)] = s1;
            t.right[static_cast<std::size_t>(node)] = s2;
            t.parent[static_cast<std::size_t>(s1)] = node;
            t.parent[static_cast<std::size_t>(s2)] = node;
            t.weight[static_cast<std::size_t>(s1)] = kTaken;
            t.weight[static_cast<std::size_t>(s2)] = kTaken;
        }
        root = last;
        for (int s = 0; s < t.symbols; ++s) {
            if (!t.used[static_cast<std::size_t>(s)])
                continue;
            std::vector<unsigned char> path;
            for (int n = s; n != root; n = t.parent[static_cast<std::size_t>(n)]) {
                const int p = t.parent[static_cast<std::size_t>(n)];
                path.push_back(t.right[static_cast<std::size_t>(p)] == n ? 1 : 0);
            }
            t.code[static_cast<std::size_t>(s)].assign(path.rbegin(), path.rend());
        }
    }

    clBitWriter w(out, capacity);
    if (!encode_tree(t, root, w))
        return kBad;
    for (int s : symbols)
        for (unsigned char bit : t.code[static_cast<std::size_t>(s)])
            if (!w.putbit(bit))
                return kBad;
    // Then 7 zero bits: the last partial byte counts, its unused bits are already zero.
    const std::int64_t length = (w.bits() + 7) / 8;
    *outLength = static_cast<int>(length);
    return kOk;
}

int decode_huffman_NSO(stTables& t, const unsigned char* in, int* inLength, unsigned char* out, int capacity,
                       int* outLength) {
    clear(t);
    clBitReader r(in, *inLength);
    int next = t.symbols;
    const int root = decode_tree(t, r, next, 0);
    if (root < t.symbols) // a bad tree, or a single leaf that would code symbols in no bits
        return kBad;
    std::int64_t written = 0;
    const auto append = [&](unsigned char byte, int count) {
        if (written + count > capacity)
            return false;
        for (int i = 0; i < count; ++i)
            out[written++] = byte;
        return true;
    };
    while (true) {
        int node = root;
        while (node >= t.symbols) {
            const int bit = r.getbit();
            if (bit < 0)
                return kBad;
            node = bit ? t.right[static_cast<std::size_t>(node)] : t.left[static_cast<std::size_t>(node)];
        }
        if (node == kEnd)
            break;
        bool ok;
        if (node > kFfRun)
            ok = append(0xFF, node - kFfRun);
        else if (node > kZeroRun)
            ok = append(0x00, node - kZeroRun);
        else
            ok = append(static_cast<unsigned char>(node), 1);
        if (!ok)
            return kBad;
    }
    *inLength = static_cast<int>((r.bits() + 7) / 8);
    *outLength = static_cast<int>(written);
    return kOk;
}

} // namespace

std::vector<int> NsoSymbols(const unsigned char* src, int length) {
    std::vector<int> symbols;
    symbols.reserve(static_cast<std::size_t>(length < 0 ? 0 : length) + 1);
    int z = 0;
    int f = 0;
    for (int i = 0; i < length; ++i) {
        const unsigned b = src[i];
        if ((b != 0 && z > 0) || z == kMaxZeroRun) {
            symbols.push_back(kZeroRun + z);
            z = 0;
        }
        if ((b != 0xFF && f > 0) || f == kMaxFfRun) {
            symbols.push_back(kFfRun + f);
            f = 0;
        }
        if (b != 0 && b != 0xFF)
            symbols.push_back(static_cast<int>(b));
        if (b == 0)
            ++z;
        if (b == 0xFF)
            ++f;
    }
    if (z > 0)
        symbols.push_back(kZeroRun + z);
    if (f > 0)
        symbols.push_back(kFfRun + f);
    symbols.push_back(kEnd);
    return symbols;
}

int init_huffman(int bits) {
    end_huffman();
    if (bits < 1 || bits > 16)
        return 1;
    try {
        auto* t = new stTables;
        t->symbols = 1 << bits;
        t->nodes = 2 * t->symbols;
        const auto n = static_cast<std::size_t>(t->nodes);
        t->weight.assign(n, 0);
        t->parent.assign(n, -1);
        t->left.assign(n, -1);
        t->right.assign(n, -1);
        t->used.assign(static_cast<std::size_t>(t->symbols), false);
        t->code.assign(static_cast<std::size_t>(t->symbols), {});
        g_tables = t;
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

int end_huffman() {
    delete g_tables;
    g_tables = nullptr;
    return 0;
}

int encode_NSO(const unsigned char* src, int length, unsigned char* out, int outCapacity, int* outLength) {
    if (length < 0 || outCapacity < 0 || (length > 0 && !src) || !outLength || (outCapacity > 0 && !out))
        return kBad;
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<int> symbols;
    try {
        symbols = NsoSymbols(src, length);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }

    if (init_huffman(kBits) != 0)
        return kNoMemory;
    const int rc = encode_huffman_NSO(*g_tables, symbols, out, outCapacity, outLength);
    end_huffman();
    return rc;
}

int decode_NSO(const unsigned char* in, int* inLength, unsigned char* out, int outCapacity, int* outLength) {
    if (!inLength || *inLength < 0 || (*inLength > 0 && !in) || !outLength || outCapacity < 0 ||
        (outCapacity > 0 && !out))
        return kBad;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (init_huffman(kBits) != 0)
        return kNoMemory;
    int consumed = *inLength;
    int written = 0;
    const int rc = decode_huffman_NSO(*g_tables, in, &consumed, out, outCapacity, &written);
    end_huffman();
    if (rc == kOk) {
        *inLength = consumed;
        *outLength = written;
    }
    return rc;
}

int huffman_test() {
    const int length = std::rand() % 1024;
    std::vector<unsigned char> src(static_cast<std::size_t>(length) + 1);
    for (int i = 0; i < length; ++i)
        src[static_cast<std::size_t>(i)] = static_cast<unsigned char>(std::rand());
    std::vector<unsigned char> packed(2048);
    int packedLength = 0;
    int rc = encode_NSO(src.data(), length, packed.data(), static_cast<int>(packed.size()), &packedLength);
    if (rc != 0)
        return rc;
    std::vector<unsigned char> back(static_cast<std::size_t>(length) + 1);
    int inLength = packedLength;
    int outLength = 0;
    rc = decode_NSO(packed.data(), &inLength, back.data(), static_cast<int>(back.size()), &outLength);
    if (rc != 0)
        return rc;
    std::printf("圧縮率＝ %lf\n", length ? static_cast<double>(packedLength) / length : 0.0);
    if (outLength != length)
        return 1;
    for (int i = 0; i < length; ++i)
        if (src[static_cast<std::size_t>(i)] != back[static_cast<std::size_t>(i)])
            return 1;
    return 0;
}
