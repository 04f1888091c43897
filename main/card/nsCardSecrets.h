#pragma once
// The card keys and print-pass tables every cabinet sharing cards must hold
// alike. Each is a setting with a built-in default (see nsSettings::secret);
// nothing here logs or prints a value. A malformed override is reported by
// its setting's name and the built-in value is used.
#include <array>
#include <string>

#include "main/card/CardCipher.h"

namespace nsCardSecrets {

// Setting names: hex text, 14 digits per DES key, 16 per MAC key.
inline constexpr const char* kSectionOneKey = "ARCADE_CARD_KEY1";
inline constexpr const char* kSectionTwoKeys = "ARCADE_CARD_KEYS2"; // 16 keys, 224 digits
inline constexpr const char* kMacKeys = "ARCADE_CARD_MAC_KEYS";     // 16 keys, 256 digits
// 32 distinct characters: the digits 2-9 and the lower-case letters but l and o.
inline constexpr const char* kPassAlphabet = "ARCADE_PASS_ALPHABET";
// Six rows separated by ';', each blank-separated pairs of symbol positions
// 1-21, no position twice in a row.
inline constexpr const char* kPassSwap = "ARCADE_PASS_SWAP";

using SwapRow = std::array<int, 24>; // pairs, then -1

clDesKey sectionOneKey();
clDesKey sectionTwoKey(unsigned n); // n & 15
clMacKey macKey(unsigned n);        // n & 15
std::string passAlphabet();
SwapRow passSwapRow(unsigned n); // n % 6

} // namespace nsCardSecrets
