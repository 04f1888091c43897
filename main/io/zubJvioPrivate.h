#pragma once
// Shared pieces of the JVS driver's source files.
#include "main/io/zubjvio.h"

#include <cstdarg>

namespace nsZubJvio {

// Appends printf text to a log of `size` bytes in all (nothing when size is 0).
void logAppend(char* log, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Starts a frame in txbuf: sync and node; returns the write position (3).
int frameStart(int node);
// Closes the frame whose data ends before `end`: length byte, sum; then sends it.
// Returns the write result of zubJvioTx (wire bytes, or -1).
int frameSend(int end);

// Receives one reply and checks status; 1 or a negative code.
int receiveChecked();
// Data bytes of the reply in rxbuf (after the status byte): [first, end).
inline int replyDataBegin() {
    return 4;
}
int replyDataEnd();

// Record the error in the driver state without writing a text.
void recordError(int code, int send = 0, int receive = 0);

// Copies the I/O identity text and classifies the board (shared by the
// identity parser and the bring-up machines).
void storeIoId(stZubJvioData& d, const std::uint8_t* text, int available);
// Reads the feature list into the node record.
void storeFunctions(stZubJvioData& d, const std::uint8_t* data, int available);

} // namespace nsZubJvio
