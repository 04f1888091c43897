#pragma once
// What both print-pass kinds share: the one-pass state, the text in either
// case, the scramble, and building and reading back by a kind's entry tables.
namespace nsPassCodec {

inline constexpr int kSymbols = 26;
inline constexpr int kBits = 130;
inline constexpr int kTextSize = 27;
inline constexpr int kMaxEntries = 22;

struct Kind {
    const unsigned char* offsets;
    const unsigned char* sizes;
    int entries;
    int keyEntry;
    int swapKeyEntry;
    bool upper;        // the text's letters
    bool announceKeys; // "key[..] swapkey[..]" on standard output while building
};

// Entry tables leave no gap and cover exactly the bits between the check bits.
constexpr bool coversBits2To127(const unsigned char* offsets, const unsigned char* sizes, int n) {
    for (int e = 0; e + 1 < n; ++e)
        if (offsets[e] + sizes[e] != offsets[e + 1])
            return false;
    return offsets[0] == 2 && offsets[n - 1] + sizes[n - 1] == 128;
}

// A kind's last pass.
struct State {
    unsigned char packed[kSymbols] = {};
    char text[kTextSize] = {};
    bool valid = false;

    void clear();
    const char* get() const { return valid ? text : nullptr; }
};

bool strToDat(const char* str, unsigned char* dat, bool upper);
void datToStr(const unsigned char* dat, char* str, bool upper);
// Text check: exactly 26 characters and the check value holds.
bool checkText(const char* text, bool upper);

// Symbols 1 to 21 within their 5 bits.
void rotate(unsigned char* dat, int key, bool left);

// values[e] for every entry e; the key and swap-row entries are written after the scramble.
void build(State& st, const Kind& k, const unsigned long* values);
// Every entry of a text, unscrambled; false after an "ERRORCODE" line when it does not read or check.
bool decode(const char* text, const Kind& k, unsigned long* values);

// Entries first .. first+count-1 as one value (most significant first), and back.
unsigned long join(const Kind& k, const unsigned long* values, int first, int count);
void split(const Kind& k, unsigned long value, int first, int count, unsigned long* values);

// Readers of a kind's state: -1 when it holds no pass.
int readField(const State& st, const Kind& k, int first, int count);
int readName(const State& st, const Kind& k, int* codes);
// The name line of a decoded pass ("name:[" characters "]").
void printName(const unsigned long* values);

} // namespace nsPassCodec
