#include "engine/core/io/kvDriverDatabase.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Zuz::Core {

namespace {

// The processor description.

struct CpuInfo {
    bool ok = false;
    char vendor[13] = {};
    char modelName[49] = {};
    int model = 0;
    int family = 0;
    unsigned mhz = 0;
    bool flags[59] = {};
};

const char* const kFlagNames[] = {"fpu",  "vme", "de",   "pse", "tsc", "msr",  "pae", "mce",  "cx8",
                                  "apic", "sep", "mtrr", "pge", "mca", "cmov", "pat", "pse36"};

int typeCode(const CpuInfo& c, int vendor) {
    if (vendor == 1) {
        if (c.family == 4)
            return 1;
        if (c.family == 5) {
            if (c.model >= 0 && c.model <= 3)
                return 2;
            if (c.model >= 4 && c.model <= 7)
                return 3;
            if (c.model == 8)
                return 4;
            if (c.model >= 9 && c.model <= 15)
                return 5;
            return 0;
        }
        return c.family == 6 ? 6 : 0;
    }
    if (vendor == 2) {
        if (c.family == 4) {
            switch (c.model) {
            case 0:
            case 1:
                return 9;
            case 2:
                return 10;
            case 3:
                return 11;
            case 4:
                return 12;
            case 5:
                return 13;
            case 7:
                return 14;
            case 8:
                return 15;
            default:
                return 0;
            }
        }
        if (c.family == 5) {
            if (c.model >= 1 && c.model <= 3)
                return 16;
            return c.model == 4 ? 17 : 0;
        }
        if (c.family == 6) {
            switch (c.model) {
            case 1:
                return 18;
            case 3:
            case 5:
                return 19;
            case 6:
                return 20;
            case 7:
            case 8:
            case 10:
            case 11:
                return 21;
            default:
                return 22;
            }
        }
        return c.family == 15 ? 23 : 0;
    }
    return 0;
}

CpuInfo readCpuInfo(const char* path) {
    CpuInfo info;
    std::FILE* f = nullptr;
    if (path) {
        f = std::fopen(path, "r");
    } else {
        f = std::fopen("/proc/cpuinfo", "r");
        if (!f)
            f = std::fopen("/dev/cpuinfo", "r");
    }
    if (!f)
        return info;
    info.ok = true;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        const size_t n = std::strlen(line);
        const bool whole = n > 0 && line[n - 1] == '\n';
        if (whole)
            line[n - 1] = '\0';
        else if (!std::feof(f))
            for (int c; (c = std::fgetc(f)) != EOF && c != '\n';) {
            } // the rest of an over-long line is dropped
        char* colon = std::strchr(line, ':');
        if (!colon)
            continue;
        char* keyEnd = colon;
        while (keyEnd > line && std::isspace(static_cast<unsigned char>(keyEnd[-1])))
            --keyEnd;
        *keyEnd = '\0';
        const char* value = colon + 1;
        while (*value && std::isspace(static_cast<unsigned char>(*value)))
            ++value;
        if (std::strcmp(line, "vendor_id") == 0) {
            std::snprintf(info.vendor, sizeof info.vendor, "%s", value);
        } else if (std::strcmp(line, "model name") == 0) {
            std::snprintf(info.modelName, sizeof info.modelName, "%s", value);
        } else if (std::strcmp(line, "model") == 0) {
            info.model = std::atoi(value);
        } else if (std::strcmp(line, "cpu family") == 0) {
            info.family = std::atoi(value);
        } else if (std::strcmp(line, "cpu MHz") == 0) {
            const double mhz = std::atof(value) + 0.5;
            info.mhz = mhz > 0 && mhz < 4.0e9 ? unsigned(mhz) : 0;
        } else if (std::strcmp(line, "flags") == 0) {
            for (int i = 0; i < 17; ++i)
                if (std::strstr(value, kFlagNames[i]))
                    info.flags[5 + i] = true;
            const struct {
                int cap;
                const char* name;
            } more[] = {{22, "mmxext"}, {23, "mmx"},  {24, "fxsr"}, {25, "3dnowext"},
                        {26, "3dnow"},  {27, "sse2"}, {28, "sse"},  {29, "sse2"}};
            for (const auto& m : more)
                if (std::strstr(value, m.name))
                    info.flags[m.cap] = true;
        }
    }
    std::fclose(f);
    return info;
}

uintptr_t capability(const CpuInfo& info, int cap) {
    if (!info.ok)
        return 0;
    int vendor = 0;
    if (std::strcmp(info.vendor, "AuthenticAMD") == 0)
        vendor = 1;
    else if (std::strcmp(info.vendor, "GenuineIntel") == 0)
        vendor = 2;
    else if (std::strcmp(info.vendor, "CyrixInstead") == 0)
        vendor = 3;
    else if (std::strcmp(info.vendor, "CentaurHauls") == 0)
        vendor = 4;
    switch (cap) {
    case 0:
        return uintptr_t(vendor);
    case 1:
        return uintptr_t(typeCode(info, vendor));
    case 2:
        return reinterpret_cast<uintptr_t>(info.vendor);
    case 3:
        return reinterpret_cast<uintptr_t>(info.modelName);
    case 4:
        return 1;
    case 58:
        return info.mhz;
    default:
        return cap >= 5 && cap <= 29 && info.flags[cap] ? 1 : 0;
    }
}

} // namespace

uintptr_t kvGetCPUCaps(int cap) {
    static const CpuInfo info = readCpuInfo(nullptr);
    return capability(info, cap);
}

uintptr_t kvGetCPUCapsFromFile(const char* path, int cap) {
    // Text answers must outlive the call: each file's reading is kept.
    static thread_local CpuInfo info;
    info = readCpuInfo(path);
    return capability(info, cap);
}

bool kvDriverDatabase::detectCpuVendor(std::string* out) {
    static const char* const kVendors[] = {nullptr, "amd", "intel", "cyrix", "centaur"};
    const uintptr_t code = kvGetCPUCaps(KV_CPU_CAP_VENDOR);
    if (code >= 1 && code <= 4) {
        if (out)
            *out = kVendors[code];
        return true;
    }
    if (out)
        *out = "unknown";
    return false;
}

bool kvDriverDatabase::detectCpuType(std::string* out) {
    const uintptr_t vendor = kvGetCPUCaps(KV_CPU_CAP_VENDOR);
    const uintptr_t type = kvGetCPUCaps(KV_CPU_CAP_TYPE);
    const char* name = nullptr;
    if (vendor == 1) {
        if (type == 2)
            name = "k5";
        else if (type >= 3 && type <= 5)
            name = "k6";
        else if (type == 6)
            name = "athlon";
        else if (type == 7)
            name = "athlon64";
        else if (type == 8)
            name = "athlon64_opteron";
    } else if (vendor == 2) {
        if (type >= 9 && type <= 15)
            name = "486";
        else if (type == 16 || type == 17)
            name = "pentium_1";
        else if ((type >= 18 && type <= 20) || type == 22)
            name = "pentium_2";
        else if (type == 21)
            name = "pentium_3";
        else if (type == 23)
            name = "pentium_4";
    }
    if (!name) {
        if (out)
            *out = "unknown";
        return false;
    }
    if (out)
        *out = name;
    return true;
}

} // namespace Zuz::Core
