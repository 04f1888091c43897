#include "engine/utils/kvRegistryValues.h"

#include "engine/utils/kvConvertString.h"

namespace Zuz::Utils {

namespace {

template <class Vec> std::string toText(const Vec& v, int count, const char* format) {
    double c[16];
    for (int i = 0; i < count; ++i)
        c[i] = (&v.x)[i];
    return Text::format(format, c, count);
}

std::string toText(const Math::kvMatrix44f& m) {
    double c[16];
    for (int i = 0; i < 16; ++i)
        c[i] = m[i];
    return Text::format(Text::kMatrixOut, c, 16);
}

template <class T>
bool readValue(Core::kvRegistry* registry, int section, const char* key, T& value,
               const std::string& defaultText, const char* inFormat, bool writeBack) {
    if (!registry)
        return false;
    std::string text;
    if (!registry->getValue(section, key, text, defaultText.c_str(), writeBack))
        return false;
    return kvConvertString(text.c_str(), value, inFormat);
}

} // namespace

bool kvGetRegistryValue(Core::kvRegistry* r, int section, const char* key, int& value, int def,
                        bool writeBack) {
    return r && r->getValue(section, key, value, def, writeBack);
}
bool kvGetRegistryValue(Core::kvRegistry* r, int section, const char* key, float& value, float def,
                        bool writeBack) {
    return r && r->getValue(section, key, value, def, writeBack);
}
bool kvGetRegistryValue(Core::kvRegistry* r, int section, const char* key, bool& value, bool def,
                        bool writeBack) {
    return r && r->getValue(section, key, value, def, writeBack);
}
bool kvGetRegistryValue(Core::kvRegistry* r, int section, const char* key, std::string& value,
                        const char* def, bool writeBack) {
    return r && r->getValue(section, key, value, def, writeBack);
}
bool kvGetRegistryValue(Core::kvRegistry* r, int section, const char* key, std::vector<std::string>* list,
                        bool writeBack) {
    return r && r->getValue(section, key, list, writeBack);
}

bool kvGetRegistryValue(Core::kvRegistry* r, int section, const char* key, Math::kvVec2f& value,
                        const Math::kvVec2f& def, bool writeBack) {
    return readValue(r, section, key, value, toText(def, 2, Text::kVec2fOut), Text::kVec2fIn, writeBack);
}
bool kvGetRegistryValue(Core::kvRegistry* r, int section, const char* key, Math::kvVec3f& value,
                        const Math::kvVec3f& def, bool writeBack) {
    return readValue(r, section, key, value, toText(def, 3, Text::kVec3fOut), Text::kVec3fIn, writeBack);
}
bool kvGetRegistryValue(Core::kvRegistry* r, int section, const char* key, Math::kvVec4f& value,
                        const Math::kvVec4f& def, bool writeBack) {
    return readValue(r, section, key, value, toText(def, 4, Text::kVec4fOut), Text::kVec4fIn, writeBack);
}
bool kvGetRegistryValue(Core::kvRegistry* r, int section, const char* key, Math::kvMatrix44f& value,
                        const Math::kvMatrix44f& def, bool writeBack) {
    return readValue(r, section, key, value, toText(def), Text::kMatrixIn, writeBack);
}

bool kvSetRegistryValue(Core::kvRegistry* r, int section, const char* key, int value) {
    return r && r->setValue(section, key, value);
}
bool kvSetRegistryValue(Core::kvRegistry* r, int section, const char* key, float value) {
    return r && r->setValue(section, key, value);
}
bool kvSetRegistryValue(Core::kvRegistry* r, int section, const char* key, const char* value) {
    return r && r->setValue(section, key, value);
}
bool kvSetRegistryValue(Core::kvRegistry* r, int section, const char* key, bool value) {
    return r && r->setValue(section, key, value);
}
bool kvSetRegistryValue(Core::kvRegistry* r, int section, const char* key, const Math::kvVec2f& value) {
    return r && r->setValue(section, key, toText(value, 2, Text::kVec2fOut).c_str());
}
bool kvSetRegistryValue(Core::kvRegistry* r, int section, const char* key, const Math::kvVec3f& value) {
    return r && r->setValue(section, key, toText(value, 3, Text::kVec3fOut).c_str());
}
bool kvSetRegistryValue(Core::kvRegistry* r, int section, const char* key, const Math::kvVec4f& value) {
    return r && r->setValue(section, key, toText(value, 4, Text::kVec4fOut).c_str());
}
bool kvSetRegistryValue(Core::kvRegistry* r, int section, const char* key, const Math::kvMatrix44f& value) {
    return r && r->setValue(section, key, toText(value).c_str());
}

} // namespace Zuz::Utils
