#pragma once

#include "engine/core/base/kvMemoryReport.h"
#include "engine/core/object/kvMemoryPool.h"

#include <memory>

#include <string>
#include <vector>

// Captures the pools' reports and standard output for the duration of a test.
class MemoryMessages {
public:
    MemoryMessages() {
        Zuz::Core::kvSetMemoryReportHandler(&MemoryMessages::onReport, this);
        Zuz::Core::kvSetMemoryOutputHandler(&MemoryMessages::onOutput, this);
    }
    ~MemoryMessages() {
        Zuz::Core::kvSetMemoryReportHandler(nullptr, nullptr);
        Zuz::Core::kvSetMemoryOutputHandler(nullptr, nullptr);
    }
    MemoryMessages(const MemoryMessages&) = delete;
    MemoryMessages& operator=(const MemoryMessages&) = delete;

    std::vector<std::string> reports;
    std::string output;
    int answer = 0;

    bool contains(const std::string& text) const {
        for (const auto& r : reports)
            if (r.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string joined() const {
        std::string all;
        for (const auto& r : reports)
            all += r + "\n";
        return all;
    }

private:
    static int onReport(int, const char* text, void* data) {
        auto* self = static_cast<MemoryMessages*>(data);
        self->reports.emplace_back(text);
        return self->answer;
    }
    static void onOutput(const char* text, void* data) { static_cast<MemoryMessages*>(data)->output += text; }
};

// Pools made directly in a test are given back through their count.
struct PoolDeleter {
    void operator()(Zuz::Core::kvMemoryPool* p) const { p->unref(); }
};
template <typename T = Zuz::Core::kvMemoryPool> using PoolPtr = std::unique_ptr<T, PoolDeleter>;
