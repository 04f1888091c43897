#pragma once
// CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF, no reflection, no
// final exclusive-or): the check value of the stored card image.

// The check value of `length` bytes at `data`, in the low 16 bits.
int crc(const char* data, unsigned int length);
