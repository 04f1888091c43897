#pragma once
// Time-attack print pass: one course's record in 26 characters.
#include "main/util/teBound.h"

namespace nsTaPassword {

void create(const unsigned char* name, teBound<unsigned char, 0, 36, 0, 36> car_type,
            teBound<unsigned char, 0, 46, 0, 46> cls, teBound<unsigned short, 0, 65535, 0, 65535> title,
            teBound<unsigned long, 0, 1048575, 0, 1048575> time, teBound<unsigned char, 0, 1, 0, 1> official,
            teBound<unsigned char, 0, 14, 0, 14> course, teBound<unsigned char, 0, 23, 0, 23> power,
            teBound<unsigned long, 0, 999999, 0, 999999> id, teBound<unsigned char, 0, 3, 0, 3> lng);
const char* get();
void clear();

bool check(const char* text);
int pwdec(const char* text);

} // namespace nsTaPassword
