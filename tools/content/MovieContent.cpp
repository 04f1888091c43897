#include "tools/content/MovieContent.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/sg/kvGroup.h"
#include "engine/sg/kvTransform.h"
#include "main/race/course/SAreaData.h"
#include "main/race/course/StageData.h"
#include "tools/content/CarContent.h"
#include "tools/content/ContentMesh.h"
#include "tools/content/OffscreenView.h"
#include "tools/content/SceneOutput.h"
#include "tools/content/StageContent.h"

extern char** environ;

namespace nsContent {

using namespace Zuz;

namespace {

constexpr int kWidth = 320, kHeight = 240, kRate = 10;

// A drive along the course: areas joined end to start (the first branch at forks).
class clCoursePath {
public:
    clCoursePath(const char* firstArea, float length) {
        Vorq::Init_AllArea();
        const EAreaId id = Vorq::AreaName_To_AreaId(firstArea);
        const Vorq::SAreaData* a = id > 0 && id < EAreaId_TERMINAL ? Vorq::pAreaAry[id] : nullptr;
        float total = 0.0f;
        while (a && total < length && _areas.size() < 16) {
            _areas.push_back(a);
            _starts.push_back(total);
            total += a->fLength;
            a = a->pNext[0];
        }
        _length = total;
    }
    bool empty() const { return _areas.empty(); }
    float length() const { return _length; }
    const std::vector<const Vorq::SAreaData*>& areas() const { return _areas; }

    // The point at distance s (mm) along the path, d mm to the side, in display units.
    kvVec3f at(float s, float d) const {
        size_t i = 0;
        while (i + 1 < _areas.size() && s >= _starts[i + 1])
            ++i;
        const Vorq::SAreaData& a = *_areas[i];
        const float az = std::min(std::max(s - _starts[i], 0.0f), a.fLength);
        const int j = std::min(a.SearchSectionCur(az), a.nSection - 1);
        const Vorq::SSectionData &s0 = a.pSection[j], &s1 = a.pSection[j + 1];
        const float span = s1.fAZ - s0.fAZ;
        const float t = span > 0.0f ? std::min(std::max((az - s0.fAZ) / span, 0.0f), 1.0f) : 0.0f;
        const geo::CVector3 p0 = s0.GetV3At(d), p1 = s1.GetV3At(d);
        return kvVec3f(p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t, p0.z + (p1.z - p0.z) * t) * 0.01f;
    }

private:
    std::vector<const Vorq::SAreaData*> _areas;
    std::vector<float> _starts;
    float _length = 0.0f;
};

// ffmpeg reading raw frames from a pipe and writing Ogg Theora; run with an argument vector.
class clEncoder {
public:
    explicit clEncoder(const std::string& out) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        const std::vector<std::string> args = {"ffmpeg",
                                               "-nostdin",
                                               "-loglevel",
                                               "error",
                                               "-y",
                                               "-f",
                                               "rawvideo",
                                               "-pix_fmt",
                                               "rgba",
                                               "-s",
                                               size,
                                               "-r",
                                               std::to_string(kRate),
                                               "-i",
                                               "pipe:0",
                                               "-vf",
                                               "vflip",
                                               "-c:v",
                                               "libtheora",
                                               "-q:v",
                                               "7",
                                               "-threads",
                                               "1",
                                               "-an",
                                               "-fflags",
                                               "+bitexact",
                                               "-flags:v",
                                               "+bitexact",
                                               "-f",
                                               "ogg",
                                               out};
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawnp(&_pid, "ffmpeg", &actions, nullptr, argv.data(), environ) != 0)
            _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        if (_pid > 0)
            _pipe = fds[1];
        else
            close(fds[1]);
    }
    ~clEncoder() { finish(); }
    clEncoder(const clEncoder&) = delete;
    clEncoder& operator=(const clEncoder&) = delete;

    bool write(const std::vector<unsigned char>& rgba) {
        size_t done = 0;
        while (_pipe >= 0 && done < rgba.size()) {
            const ssize_t n = ::write(_pipe, rgba.data() + done, rgba.size() - done);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return _pipe >= 0;
    }
    // Closes the pipe and waits: true when ffmpeg made the file.
    bool finish() {
        if (_pipe >= 0)
            close(_pipe);
        _pipe = -1;
        if (_pid <= 0)
            return false;
        int status = 0;
        const pid_t pid = _pid;
        _pid = -1;
        return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t _pid = -1;
    int _pipe = -1;
};

struct stMovie {
    const char* path;
    const char* area;
    int carModel;
    float seconds;
    float speed; // mm per second
    bool night;
};

// A chase view behind a car driving the course at a steady speed.
bool makeMovie(const std::string& file, const stMovie& m) {
    const float driven = m.speed * m.seconds;
    const clCoursePath path(m.area, driven + 120000.0f);
    if (path.empty() || path.length() < driven) {
        std::fprintf(stderr, "contentgen: the course after %s is too short for %s\n", m.area, m.path);
        return false;
    }
    clOffscreenView view(kWidth, kHeight);
    if (!view.ready()) {
        std::fprintf(stderr, "contentgen: no offscreen render context for %s\n", m.path);
        return false;
    }
    Sg::kvGroup* world = makeGroup("world");
    for (const Vorq::SAreaData* a : path.areas())
        adopt(world, buildAreaScenery(*a));
    Sg::kvTransform* car = makeTransform("car", {0, 0, 0});
    adopt(car, buildCarModel(m.carModel));
    world->appendChild(car);

    Math::kvMatrix44f projection;
    projection.makePerspectiveProjectionRadians(60.0f * 0.017453292f, -0.017453292f,
                                                static_cast<float>(kWidth) / kHeight, 5.0f, 12000.0f);
    const Math::kvVec4f sky =
        m.night ? Math::kvVec4f(0.04f, 0.05f, 0.12f, 1) : Math::kvVec4f(0.55f, 0.7f, 0.9f, 1);
    if (!makeParentFolders(file))
        return false;
    const std::string temporary = file + ".tmp.ogg";
    bool ok = true;
    {
        clEncoder encoder(temporary);
        const int frames = static_cast<int>(m.seconds * kRate);
        for (int f = 0; f < frames && ok; ++f) {
            const float s = 20000.0f + m.speed * static_cast<float>(f) / kRate;
            // The car on the left half of the road, its nose toward the road ahead.
            const float lane = -1750.0f;
            const kvVec3f pos = path.at(s, lane), ahead = path.at(s + 2000.0f, lane);
            kvVec3f forward = ahead - pos;
            forward = forward.length() > 0 ? forward.normalized() : kvVec3f(0, 0, -1);
            const kvVec3f back = -forward;
            kvVec3f right;
            right.cross(kvVec3f(0, 1, 0), back);
            right = right.normalized();
            kvVec3f up;
            up.cross(back, right);
            Math::kvMatrix44f pose = Math::kvMatrix44f::identityMatrix;
            const kvVec3f rows[3] = {right, up, back};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    pose[r * 4 + c] = rows[r][c];
            pose[12] = pos.x;
            pose[13] = pos.y + 3.2f; // axles above the road
            pose[14] = pos.z;
            car->setMatrix(&pose);
            // The eye follows 8 m behind and 3 m above, a little to the side as the road turns.
            const kvVec3f behind = path.at(s - 8000.0f, lane * 0.6f);
            const kvVec3f eye = behind + kvVec3f(0, 30.0f, 0);
            const kvVec3f target = path.at(s + 12000.0f, lane) + kvVec3f(0, 8.0f, 0);
            Math::kvMatrix44f look;
            look.makeLookAt(eye, target, kvVec3f(0, 1, 0));
            ok = encoder.write(view.draw(world, look, projection, sky));
        }
        ok = encoder.finish() && ok;
    }
    world->release();
    car->release();
    std::error_code ec;
    if (!ok) {
        std::filesystem::remove(temporary, ec);
        std::fprintf(stderr, "contentgen: ffmpeg could not make %s\n", m.path);
        return false;
    }
    std::filesystem::rename(temporary, file, ec);
    return !ec;
}

} // namespace

void collectMovieOutputs(OutputList& out) {
    static const stMovie movies[] = {
        {"data/movie/atruct.ogg", "TkC1_In", 1, 53.0f, 27000.0f, false},
        {"data/movie/tutorial.ogg", "HkFor", 15, 53.0f, 22000.0f, false},
        {"data/movie/play_demo.ogg", "OsDojima", 18, 30.0f, 25000.0f, false},
    };
    for (const stMovie& m : movies)
        out.push_back(stOutput::one(m.path, [m](const std::string& f) { return makeMovie(f, m); }));
}

} // namespace nsContent
