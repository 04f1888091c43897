#include "main/util/lua/clLuaWriter.h"

void clLuaWriter::push(const std::string& part) {
    prefixes_.push_back(part);
    prefix_ += part;
}

void clLuaWriter::pop() {
    if (prefixes_.empty())
        return;
    prefixes_.pop_back();
    prefix_.clear();
    for (const auto& p : prefixes_)
        prefix_ += p;
}
