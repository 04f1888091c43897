#pragma once
// Time-attack print pass: one course's record in 26 characters, and the
// pieces of a reader for it (the odometer pass's pieces, upper-case text).
#include "main/util/text/teBound.h"

namespace nsTaPassword {

inline constexpr unsigned char DATA_OFFSET_TABLE[22] = {2,  10, 18, 26, 34,  42,  48,  54,  62,  70,  74,
                                                        82, 90, 91, 95, 100, 104, 112, 120, 122, 123, 126};
inline constexpr unsigned char DATA_SIZE_TABLE[22] = {8, 8, 8, 8, 8, 6, 6, 8, 8, 4, 8,
                                                      8, 1, 4, 5, 4, 8, 8, 2, 1, 3, 2};

void create(const unsigned char* name, teBound<unsigned char, 0, 36, 0, 36> car_type,
            teBound<unsigned char, 0, 46, 0, 46> cls, teBound<unsigned short, 0, 65535, 0, 65535> title,
            teBound<unsigned long, 0, 1048575, 0, 1048575> time, teBound<unsigned char, 0, 1, 0, 1> official,
            teBound<unsigned char, 0, 14, 0, 14> course, teBound<unsigned char, 0, 23, 0, 23> power,
            teBound<unsigned long, 0, 999999, 0, 999999> id, teBound<unsigned char, 0, 3, 0, 3> lng);
const char* get();
void clear();

bool check(const char* text);
int pwdec(const char* text);
bool pwCheck(const unsigned char* dat);
bool pwStrToDat(const char* str, unsigned char* dat);
void pwDatToStr(const unsigned char* dat, char* str);
void pwSwap(unsigned char* dat, int swapkey);
void lSwapData(unsigned char* dat, int swapkey);
int pwGetSum(const unsigned char* dat);
void pwSetData(unsigned char* dat, int offset, int width, unsigned long value);
unsigned long pwGetData(const unsigned char* dat, int offset, int width);
void pwClearDat(unsigned char* dat);
void pwClearStr(char* str);
void pwCopyDat(unsigned char* to, const unsigned char* from);
void pwCopyStr(char* to, const char* from);
void lpwSwap(unsigned char* a, unsigned char* b);
void lSwap(unsigned char* a, unsigned char* b);

// As nsPassword's readers; getOdocount is always 0.
int getName(int* codes);
int getcarType();
int getCls();
int getTitle();
int getOdocount();
int getLng();
int getId();
int pwGetNameStr();
int pwGetNameID();

} // namespace nsTaPassword
