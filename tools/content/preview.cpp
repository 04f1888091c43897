// Draws scene files offscreen (Mesa through EGL) with the engine's own traversal and
// writes the picture as a PNG: a quick look at what the content tool makes.
//
//   contentview <out.png> --eye X Y Z --at X Y Z <file.kvb>...
//   contentview <out.png> --area NAME AZ <file.kvb>...     (a driver's view at AZ mm of an area)
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvSceneInfo.h"
#include "main/race/course/SAreaData.h"
#include "main/race/course/StageData.h"
#include "tools/content/OffscreenView.h"
#include "tools/content/SceneOutput.h"

using namespace Zuz;

namespace {

constexpr int kWidth = 640, kHeight = 480;

bool writePng(const char* file, const std::vector<unsigned char>& rgba) {
    FILE* f = std::fopen(file, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = kHeight - 1; y >= 0; --y) // OpenGL rows are bottom first
        png_write_row(png, const_cast<png_bytep>(&rgba[size_t(y) * kWidth * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: contentview <out.png> (--eye X Y Z --at X Y Z | --area NAME AZ) <file.kvb>...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4)
        return usage();
    const char* out = argv[1];
    Math::kvVec3f eye(0, 20, 60), at(0, 0, 0);
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--eye") == 0 && i + 3 < argc) {
            eye = Math::kvVec3f(std::strtof(argv[i + 1], nullptr), std::strtof(argv[i + 2], nullptr),
                                std::strtof(argv[i + 3], nullptr));
            i += 3;
        } else if (std::strcmp(argv[i], "--at") == 0 && i + 3 < argc) {
            at = Math::kvVec3f(std::strtof(argv[i + 1], nullptr), std::strtof(argv[i + 2], nullptr),
                               std::strtof(argv[i + 3], nullptr));
            i += 3;
        } else if (std::strcmp(argv[i], "--area") == 0 && i + 2 < argc) {
            Vorq::Init_AllArea();
            const EAreaId id = Vorq::AreaName_To_AreaId(argv[i + 1]);
            const Vorq::SAreaData* a = id > 0 && id < EAreaId_TERMINAL ? Vorq::pAreaAry[id] : nullptr;
            if (!a)
                return usage();
            const float az = std::strtof(argv[i + 2], nullptr);
            const int j = a->SearchSectionCur(az);
            const geo::CVector3 p = a->pSection[j].GetV3At(0), q = a->pSection[j + 1].GetV3At(0);
            eye = Math::kvVec3f(p.x, p.y + 1200.0f, p.z) * 0.01f;
            at = Math::kvVec3f(q.x, q.y + 1000.0f, q.z) * 0.01f;
            i += 2;
        } else if (argv[i][0] != '-') {
            files.emplace_back(argv[i]);
        } else {
            return usage();
        }
    }
    nsContent::clContentEngine engine;
    nsContent::clOffscreenView view(kWidth, kHeight);
    if (!view.ready()) {
        std::fprintf(stderr, "contentview: no render context\n");
        return 1;
    }
    Sg::kvGroup* root = Sg::kvGroup::_instantiate();
    std::vector<Core::kvKVBFile*> readers;
    for (const std::string& f : files) {
        auto* reader = Core::kvKVBFile::_instantiate();
        if (reader->readFile(f.c_str()) <= 0) {
            std::fprintf(stderr, "contentview: cannot read %s\n", f.c_str());
            return 1;
        }
        auto* info = static_cast<Sg::kvSceneInfo*>(reader->getInfo(0));
        if (!info || !info->isOfType(Sg::kvSceneInfo::getClassMeta()) || !info->_sceneGraph) {
            std::fprintf(stderr, "contentview: no scene in %s\n", f.c_str());
            return 1;
        }
        root->appendChild(info->_sceneGraph);
        readers.push_back(reader);
    }
    Math::kvMatrix44f projection, look;
    projection.makePerspectiveProjectionRadians(73.0f * 0.017453292f, -0.017453292f,
                                                float(kWidth) / float(kHeight), 5.0f, 10000.0f);
    look.makeLookAt(eye, at, Math::kvVec3f(0, 1, 0));
    const std::vector<unsigned char> rgba =
        view.draw(root, look, projection, Math::kvVec4f(0.55f, 0.7f, 0.9f, 1.0f));
    const bool ok = writePng(out, rgba);
    root->release();
    for (auto* r : readers)
        r->release();
    return ok ? 0 : 1;
}
