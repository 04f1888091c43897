#pragma once
// A small byte codec: runs of 0x00 (1..100) and 0xFF (1..40) become symbols,
// then the 9-bit symbols are Huffman-coded with the code tree stored in front
// of the data (bits most significant first).
//
// Results: 0 success, 1 a working allocation failed, 2 the output buffer is
// too small or the input is not a valid stream. Neither function writes
// beyond the capacity it is given, nor reads beyond the input length.

#include <vector>

// The run-length pass: 1..254 literal bytes, 257..356 runs of 0x00, 357..396
// runs of 0xFF, and the end symbol 256 last.
std::vector<int> NsoSymbols(const unsigned char* src, int length);

// Encodes `length` bytes of `src` into `out` (at most `outCapacity` bytes);
// the stream's length goes to *outLength.
int encode_NSO(const unsigned char* src, int length, unsigned char* out, int outCapacity, int* outLength);

// Decodes the stream at `in` (*inLength bytes available) into `out` (at most
// `outCapacity` bytes); *outLength gets the bytes decoded and *inLength the
// stream bytes consumed.
int decode_NSO(const unsigned char* in, int* inLength, unsigned char* out, int outCapacity, int* outLength);

// The module's working tables for an alphabet of 2^bits symbols (9 here).
int init_huffman(int bits);
int end_huffman();

// Encodes and decodes a random buffer of rand() % 1024 bytes, prints the
// compression ratio; 0 when the bytes match, 1 when not, else the codec's result.
int huffman_test();
