#pragma once

#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec2d.h"
#include "engine/math/kvVec2f.h"
#include "engine/math/kvVec3uc.h"
#include "engine/math/kvVec4uc.h"

#include <cstdint>
#include <string>

namespace Zuz::Utils {

// Text to value. With a format the text is scanned (scanf rules) one conversion per component in
// component order; the format's conversions must suit the component type. Without one the text goes
// to kvConvertStringToArray. True when every component was read.
bool kvConvertString(const char* text, Math::kvVec2f& value, const char* format);
bool kvConvertString(const char* text, Math::kvVec2d& value, const char* format);
bool kvConvertString(const char* text, Math::kvVec3f& value, const char* format);
bool kvConvertString(const char* text, Math::kvVec3d& value, const char* format);
bool kvConvertString(const char* text, Math::kvVec3uc& value, const char* format);
bool kvConvertString(const char* text, Math::kvVec4f& value, const char* format);
bool kvConvertString(const char* text, Math::kvVec4d& value, const char* format);
bool kvConvertString(const char* text, Math::kvVec4uc& value, const char* format);
bool kvConvertString(const char* text, Math::kvMatrix44f& value, const char* format);
bool kvConvertString(const char* text, Math::kvMatrix44d& value, const char* format);

// Names and codes: records of a code and its name, ended by a record whose name is null.
struct kvStringCodeTable {
    uint32_t code;
    const char* name;
};

// The pattern is a literal prefix, "%s" and a literal suffix ("%s" alone is the usual one).
bool kvConvertStringToCode(const char* text, unsigned int& code, const kvStringCodeTable* table,
                           const char* pattern);
bool kvConvertStringToFlags(const char* text, unsigned int& flags, const kvStringCodeTable* table,
                            const char* pattern);

namespace Text {
// The text forms the registry values use.
inline constexpr const char* kVec2fOut = "<%f,%f>";
inline constexpr const char* kVec2fIn = " < %f , %f > ";
inline constexpr const char* kVec3fOut = "<%f,%f,%f>";
inline constexpr const char* kVec3fIn = " < %f , %f , %f > ";
inline constexpr const char* kVec4fOut = "<%f,%f,%f,%f>";
inline constexpr const char* kVec4fIn = " < %f , %f , %f , %f > ";
inline constexpr const char* kMatrixOut = "< <%f,%f,%f,%f>, <%f,%f,%f,%f>, <%f,%f,%f,%f>, <%f,%f,%f,%f> >";
inline constexpr const char* kMatrixIn = " < < %f , %f , %f , %f > , < %f , %f , %f , %f > , "
                                         "< %f , %f , %f , %f > , < %f , %f , %f , %f > > ";
inline constexpr const char* kTwoPointsOut = "< <%f,%f,%f>, <%f,%f,%f> >";
inline constexpr const char* kTwoPointsIn = " < < %f , %f , %f > , < %f , %f , %f > > ";
inline constexpr const char* kSphereOut = "< <%f,%f,%f>, %f >";
inline constexpr const char* kSphereIn = " < < %f , %f , %f > , %f > ";

// Code and flag conversion with any name lookup (a table, a meta enum).
using NameLookup = bool (*)(const void* source, const std::string& name, unsigned int& code);
bool convertCode(const char* text, unsigned int& code, NameLookup lookup, const void* source,
                 const char* pattern);
bool convertFlags(const char* text, unsigned int& flags, NameLookup lookup, const void* source,
                  const char* pattern);

// Formats components (as doubles, or as ints for the byte vectors) with a printf format.
std::string format(const char* format, const double* components, int count);
std::string format(const char* format, const unsigned char* components, int count);
// The name of the first record with the code (empty when none), formatted with the format's "%s".
std::string codeName(int code, const kvStringCodeTable* table, const char* format);
// The names of every record sharing a bit with the flags, in table order, separated by blanks.
std::string flagNames(unsigned int flags, const kvStringCodeTable* table, const char* format);
} // namespace Text

} // namespace Zuz::Utils
