#include "tools/content/ContentRun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/content/AnimeContent.h"
#include "tools/content/CarContent.h"
#include "tools/content/FontContent.h"
#include "tools/content/MovieContent.h"
#include "tools/content/SceneOutput.h"
#include "tools/content/StageContent.h"
#include "tools/content/SystemContent.h"

namespace nsContent {

namespace fs = std::filesystem;

namespace {

// A fingerprint of this program's own file: any change to a generator (or to the course
// and car tables compiled into it) changes it, and with it everything is made again.
std::string selfStamp() {
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::uint64_t h = 1469598103934665603ull;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i) {
            h ^= static_cast<unsigned char>(buffer[i]);
            h *= 1099511628211ull;
        }
        if (!in)
            break;
    }
    char text[40];
    std::snprintf(text, sizeof text, "contentgen %016llx\n", static_cast<unsigned long long>(h));
    return text;
}

std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream o;
    o << in.rdbuf();
    return o.str();
}

} // namespace

const std::vector<std::string>& outputGroups() {
    static const std::vector<std::string> groups = {"system", "stages", "cars", "fonts", "anime", "movies"};
    return groups;
}

namespace {

bool isChosen(const stRunOptions& options, const std::string& group) {
    auto in = [&group](const std::vector<std::string>& list) {
        return std::find(list.begin(), list.end(), group) != list.end();
    };
    return (options.only.empty() || in(options.only)) && !in(options.without);
}

OutputList groupOutputs(const std::string& group) {
    OutputList out;
    if (group == "system")
        collectSystemOutputs(out);
    else if (group == "stages")
        collectStageOutputs(out);
    else if (group == "cars")
        collectCarOutputs(out);
    else if (group == "fonts")
        collectFontOutputs(out);
    else if (group == "anime")
        collectAnimeOutputs(out);
    else if (group == "movies")
        collectMovieOutputs(out);
    return out;
}

} // namespace

OutputList chosenOutputs(const stRunOptions& options) {
    OutputList out;
    for (const std::string& g : outputGroups())
        if (isChosen(options, g))
            for (stOutput& o : groupOutputs(g))
                out.push_back(std::move(o));
    return out;
}

std::string placeOf(const std::string& dataFolder, const std::string& path) {
    const std::string prefix = "data/";
    return dataFolder + "/" + (path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path);
}

stRunResult runContent(const stRunOptions& options) {
    stRunResult result;
    if (options.listOnly) {
        for (const stOutput& o : chosenOutputs(options))
            for (const std::string& p : o.paths)
                std::printf("%s\n", p.c_str());
        return result;
    }
    // One stamp per group, so a run of some groups leaves the others' state as it was.
    const std::string stamp = selfStamp();
    clContentEngine engine;
    for (const std::string& group : outputGroups()) {
        if (!isChosen(options, group))
            continue;
        const std::string stampFile = options.dataFolder + "/.content-stamp-" + group;
        const bool force = options.force || readAll(stampFile) != stamp;
        bool stampRemoved = false;
        int failed = 0;
        for (const stOutput& o : groupOutputs(group)) {
            std::vector<std::string> files;
            bool present = true;
            for (const std::string& p : o.paths) {
                files.push_back(placeOf(options.dataFolder, p));
                present = present && fs::exists(files.back()) && (!o.isOurs || o.isOurs(files.back()));
            }
            if (present && !force) {
                ++result.kept;
                continue;
            }
            if (!stampRemoved) { // a run cut short makes the group again next time
                std::error_code ec;
                fs::remove(stampFile, ec);
                stampRemoved = true;
            }
            if (o.make(files)) {
                ++result.made;
            } else {
                ++failed;
                std::fprintf(stderr, "contentgen: could not make %s\n", o.paths.front().c_str());
            }
        }
        if (failed == 0 && (stampRemoved || readAll(stampFile) != stamp) && !writeTextFile(stampFile, stamp))
            ++failed;
        result.failed += failed;
    }
    return result;
}

} // namespace nsContent
