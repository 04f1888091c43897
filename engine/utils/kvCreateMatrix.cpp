#include "engine/utils/kvCreateMatrix.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Zuz::Utils {

namespace {

using Math::kvMatrix44f;
using Math::kvVec3f;
using Box = Math::VolumeGeometry::Box;

constexpr float kDegree = 0.017453292f;

std::vector<std::string> words(const char* script) {
    std::vector<std::string> out;
    std::string current;
    for (const char* p = script;; ++p) {
        if (*p == ' ' || *p == 0) {
            size_t b = 0, e = current.size();
            while (b < e && std::isspace(static_cast<unsigned char>(current[b])))
                ++b;
            while (e > b && std::isspace(static_cast<unsigned char>(current[e - 1])))
                --e;
            out.push_back(current.substr(b, e - b));
            current.clear();
            if (*p == 0)
                break;
        } else {
            current += *p;
        }
    }
    return out;
}

// Reads the axis at p; advances p past it. allowUniform accepts U for (1, 1, 1).
bool readAxis(const char*& p, bool allowUniform, kvVec3f& axis) {
    switch (*p) {
    case 'X':
    case 'x':
        axis = kvVec3f::XVector;
        ++p;
        return true;
    case 'Y':
    case 'y':
        axis = kvVec3f::YVector;
        ++p;
        return true;
    case 'Z':
    case 'z':
        axis = kvVec3f::ZVector;
        ++p;
        return true;
    case 'U':
    case 'u':
        if (!allowUniform)
            return false;
        axis = kvVec3f::OneVector;
        ++p;
        return true;
    case '<': {
        const char* close = std::strchr(p, '>');
        if (!close)
            return false;
        const std::string inner(p, close + 1);
        if (std::sscanf(inner.c_str(), " < %f , %f , %f > ", &axis.x, &axis.y, &axis.z) != 3)
            return false;
        p = close + 1;
        return true;
    }
    default:
        return false;
    }
}

float readNumber(const char* p) {
    char* end = nullptr;
    const float v = std::strtof(p, &end);
    return end == p ? 0.0f : v;
}

float readDimension(const char*& p, const Box* box) {
    int axis = -1;
    switch (*p) {
    case 'W':
    case 'w':
        axis = 0;
        break;
    case 'H':
    case 'h':
        axis = 1;
        break;
    case 'D':
    case 'd':
        axis = 2;
        break;
    default:
        return 1.0f;
    }
    ++p;
    return box ? std::fabs(box->max[axis] - box->min[axis]) : 1.0f;
}

bool apply(kvMatrix44f& m, const std::string& word, const Box* box) {
    if (word == "origin") {
        if (!box)
            return false;
        m.postTranslation(-((box->min + box->max) * 0.5f));
        return true;
    }
    if (word == "normalize") {
        if (!box)
            return false;
        const kvVec3f extent(std::fabs(box->max.x - box->min.x), std::fabs(box->max.y - box->min.y),
                             std::fabs(box->max.z - box->min.z));
        float largest = extent.x > extent.y ? extent.x : extent.y;
        if (extent.z >= largest)
            largest = extent.z;
        if (largest == 0)
            return false;
        m.postScale(extent / largest);
        return true;
    }
    if (word.empty())
        return false;
    const char* p = word.c_str() + 1;
    kvVec3f axis;
    switch (word[0]) {
    case 'R':
    case 'r':
        if (!readAxis(p, false, axis))
            return false;
        axis.normalize();
        m.postRotationRadians(readNumber(p) * kDegree, axis);
        return true;
    case 'S':
    case 's': {
        if (!readAxis(p, true, axis))
            return false;
        const float dimension = readDimension(p, box);
        m.postScale(axis * (1.0f / (readNumber(p) * dimension)));
        return true;
    }
    case 'T':
    case 't': {
        if (!readAxis(p, true, axis))
            return false;
        const float dimension = readDimension(p, box);
        m.postTranslation(axis * (readNumber(p) * dimension));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

int kvCreateMatrix(kvMatrix44f& matrix, const Box* box, const char* script) {
    matrix.makeIdentity();
    if (!script)
        return 0;
    Box working;
    if (box)
        working = *box;
    int applied = 0;
    for (const std::string& word : words(script)) {
        if (!apply(matrix, word, box ? &working : nullptr))
            continue;
        ++applied;
        if (box) {
            working = *box;
            Math::VolumeGeometry::transform(working, matrix);
        }
    }
    return applied;
}

} // namespace Zuz::Utils
