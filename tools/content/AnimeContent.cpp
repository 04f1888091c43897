#include "tools/content/AnimeContent.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "tables/sprite/AnimeTable.h"
#include "tables/sprite/ImageTables.h"
#include "tools/content/SceneOutput.h"

namespace nsContent {

namespace {

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putFloat(std::vector<unsigned char>& out, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(out, v);
}

std::string stemOf(const std::string& file) {
    std::string s = file.substr(file.find_last_of('/') + 1);
    return s.substr(0, s.find_last_of('.'));
}

// The words of an animation name that say what it shows: its kind prefix dropped.
std::string keyOf(const std::string& stem) {
    static const char* prefixes[] = {"atract_layout_", "atract_g_", "cons_g_", "cons_use_", "menu_layout_",
                                     "menu_layot_",    "menu_g_",   "menu_p_", "menu_use_"};
    for (const char* p : prefixes)
        if (stem.rfind(p, 0) == 0)
            return stem.substr(std::strlen(p));
    return stem;
}

std::vector<std::string> words(const std::string& key) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= key.size()) {
        const size_t end = std::min(key.find('_', start), key.size());
        if (end - start >= 4)
            out.push_back(key.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Sprite pictures whose names hold the key, else its longest word; at most three, in id order.
std::vector<int> picturesFor(const std::string& key) {
    std::vector<int> found;
    auto search = [&](const std::string& needle) {
        for (int id = 2; id < nsImage::kImageFileCount && found.size() < 3; ++id) {
            const std::string name = ImageFileList[id].file_name_;
            if (name.rfind("data/sprite/", 0) != 0 || name.find("font_") != std::string::npos)
                continue;
            if (stemOf(name).find(needle) != std::string::npos)
                found.push_back(id);
        }
    };
    if (!key.empty())
        search(key);
    if (found.empty()) {
        std::vector<std::string> w = words(key);
        std::stable_sort(w.begin(), w.end(),
                         [](const std::string& x, const std::string& y) { return x.size() > y.size(); });
        for (const std::string& word : w) {
            search(word);
            if (!found.empty())
                break;
        }
    }
    return found;
}

} // namespace

std::vector<unsigned char> encodeAnm(const std::vector<std::vector<stAnmPart>>& frames) {
    std::vector<unsigned char> out;
    put32(out, static_cast<std::uint32_t>(frames.size()));
    put32(out, 0);
    std::uint32_t first = 0;
    for (const auto& f : frames) {
        put32(out, first);
        put32(out, static_cast<std::uint32_t>(f.size()));
        first += static_cast<std::uint32_t>(f.size());
    }
    for (const auto& f : frames) {
        for (const stAnmPart& p : f) {
            put32(out, static_cast<std::uint32_t>(p.image));
            for (float v : {p.a, p.b, p.c, p.d, p.tx, p.ty})
                putFloat(out, v);
            for (std::int32_t v : p.multiply)
                put32(out, static_cast<std::uint32_t>(v));
            for (std::int32_t v : p.add)
                put32(out, static_cast<std::uint32_t>(v));
            out.push_back(p.flags);
            out.insert(out.end(), 3, 0);
        }
    }
    return out;
}

std::vector<std::vector<stAnmPart>> animationFor(const std::string& fileName) {
    const std::vector<int> pictures = picturesFor(keyOf(stemOf(fileName)));
    // Lay the pictures out in a column centred on the screen, each scaled down to fit.
    std::vector<stAnmPart> still;
    float y = 0;
    std::vector<std::pair<float, float>> sizes;
    for (int id : pictures) {
        float w = ImageFileList[id].size_[0], h = ImageFileList[id].size_[1];
        const float fit =
            std::min({1.0f, 600.0f / std::max(w, 1.0f), 440.0f / (std::max(h, 1.0f) * pictures.size())});
        sizes.emplace_back(w * fit, h * fit);
        y += h * fit;
    }
    float top = (480.0f - y) / 2.0f;
    for (size_t i = 0; i < pictures.size(); ++i) {
        stAnmPart p;
        p.image = pictures[i];
        const float fit = sizes[i].first / std::max(ImageFileList[pictures[i]].size_[0], 1.0f);
        p.a = p.d = fit;
        p.tx = (640.0f - sizes[i].first) / 2.0f;
        p.ty = top;
        top += sizes[i].second;
        still.push_back(p);
    }
    if (still.empty())
        still.push_back(stAnmPart{}); // the empty image: a valid animation that shows nothing
    // Twelve frames fading in, then the still picture.
    std::vector<std::vector<stAnmPart>> frames;
    constexpr int kFade = 12, kFrames = 60;
    for (int f = 0; f < kFrames; ++f) {
        std::vector<stAnmPart> frame = still;
        const int alpha = f < kFade ? 256 * (f + 1) / kFade : 256;
        for (stAnmPart& p : frame)
            p.multiply[3] = alpha;
        frames.push_back(frame);
    }
    return frames;
}

void collectAnimeOutputs(OutputList& out) {
    for (int id = 1; id < kAnimeFileCount; ++id) {
        const std::string path = sprite_anime_data_file[id] ? sprite_anime_data_file[id] : "";
        if (path.rfind("data/anime/", 0) != 0 || path.find("..") != std::string::npos ||
            path.find('/', 11) != std::string::npos)
            continue;
        out.push_back(stOutput::one(path, [path](const std::string& file) {
            const std::vector<unsigned char> bytes = encodeAnm(animationFor(path));
            return writeTextFile(file, std::string(bytes.begin(), bytes.end()));
        }));
    }
}

} // namespace nsContent
