#include "EngineFixture.h"

#include <regex>

std::string maskAddresses(const std::string& text) {
    static const std::regex address("0x[0-9a-f]+");
    return std::regex_replace(text, address, "0x@");
}

std::string capturePrinted(void (*fn)(void*), void* data) {
    ::testing::internal::CaptureStdout();
    fn(data);
    return maskAddresses(::testing::internal::GetCapturedStdout());
}
