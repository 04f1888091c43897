#pragma once
// Odometer print pass: a 26-character summary of the card holder's record,
// and the pieces of a reader for it.
//
// A packed buffer is 26 symbols of 5 bits, one per byte (130 bits); a text is
// 26 characters and a terminating zero (27 bytes).
#include "main/util/text/teBound.h"

namespace nsPassword {

// Bit offset and width of each field entry, in entry order.
inline constexpr unsigned char DATA_OFFSET_TABLE[21] = {2,  10, 18, 26,  34,  42,  48,  54,  62,  70, 78,
                                                        86, 94, 98, 106, 114, 116, 117, 120, 123, 125};
inline constexpr unsigned char DATA_SIZE_TABLE[21] = {8, 8, 8, 8, 8, 6, 6, 8, 8, 8, 8,
                                                      8, 4, 8, 8, 2, 1, 3, 3, 2, 3};

void create(const unsigned char* name, teBound<unsigned char, 0, 36, 0, 36> car_type,
            teBound<unsigned char, 0, 46, 0, 46> cls, teBound<unsigned short, 0, 65535, 0, 65535> title,
            teBound<unsigned long, 0, 16777215, 0, 16777215> odo,
            teBound<unsigned long, 0, 999999, 0, 999999> id, teBound<unsigned char, 0, 3, 0, 3> lng);
// The last pass built, or null after clear().
const char* get();
void clear();

// Whether a text's check value holds; false unless it is 26 characters long.
bool check(const char* text);
// Exchanges the symbol pairs of one swap row (0-5); any other row changes nothing.
void lSwapData(unsigned char* dat, int swapkey);
void lSwap(unsigned char* a, unsigned char* b);

// Readers of the last pass's packed buffer as it stands (scrambled, as built):
// -1 when no pass is held. getName fills five codes; getLng is the raw field.
int getName(int* codes);
int getcarType();
int getCls();
int getTitle();
int getOdocount();
int getLng();
int getId();
int pwGetNameStr();
int pwGetNameID();

} // namespace nsPassword

// Check value test of a packed buffer.
bool pwCheck(const unsigned char* dat);
// Decodes and prints an odometer pass; 0, or -1 when it does not read or its check fails.
int pwdec(const char* text);
// Reads at most 26 characters; one outside the alphabet reads as 0, missing ones
// leave 0. True when all 26 were there.
bool pwStrToDat(const char* str, unsigned char* dat);
void pwDatToStr(const unsigned char* dat, char* str);
void pwSwap(unsigned char* dat, int swapkey);
// The check value over all 130 bits as they stand.
int pwGetSum(const unsigned char* dat);
// A field of the given offset and width, most significant bit first. Both stop
// at bit 130; bits before bit 0 read as 0 and are not written.
void pwSetData(unsigned char* dat, int offset, int width, unsigned long value);
unsigned long pwGetData(const unsigned char* dat, int offset, int width);
void pwClearDat(unsigned char* dat);
void pwClearStr(char* str);
void pwCopyDat(unsigned char* to, const unsigned char* from);
// Copies up to 26 characters and always terminates.
void pwCopyStr(char* to, const char* from);
void lpwSwap(unsigned char* a, unsigned char* b);
