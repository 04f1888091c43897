// The movies, made alone into a scratch folder and checked by ffprobe and ffmpeg: one Theora
// stream each, no sound, as long as the player plays it, and a decoded frame of the attract
// movie shows sky above and a grey road below.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/support/Programs.h"
#include "tests/support/TempFolder.h"

namespace {

std::map<std::string, std::string> probe(const std::string& file) {
    const zz::test::RunResult r =
        zz::test::runProgram({"ffprobe", "-v", "error", "-show_entries",
                              "stream=codec_type,codec_name,width,height:format=duration", "-of",
                              "default=noprint_wrappers=1", file});
    std::map<std::string, std::string> out;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            out[line.substr(0, eq)] += (out.count(line.substr(0, eq)) ? "," : "") + line.substr(eq + 1);
    }
    return out;
}

TEST(MovieContent, MoviesAreTheoraOfThePlayersLengthsAndShowARoad) {
    zz::test::TempFolder data("content-movies");
    const zz::test::RunResult made = zz::test::runProgram({CONTENTGEN_PATH, data.path(), "--only", "movies"});
    ASSERT_EQ(made.status, 0) << made.output;
    struct stCase {
        const char* file;
        double seconds;
    };
    for (const stCase& c : {stCase{"/movie/atruct.ogg", 53.0}, stCase{"/movie/tutorial.ogg", 53.0},
                            stCase{"/movie/play_demo.ogg", 30.0}}) {
        SCOPED_TRACE(c.file);
        auto p = probe(data.path() + c.file);
        EXPECT_EQ(p["codec_type"], "video"); // one stream, no sound
        EXPECT_EQ(p["codec_name"], "theora");
        EXPECT_EQ(p["width"], "320");
        EXPECT_EQ(p["height"], "240");
        EXPECT_NEAR(std::stod(p["duration"].empty() ? "0" : p["duration"]), c.seconds, 0.2);
    }
    // One frame of the attract movie, decoded to RGB by ffmpeg.
    const zz::test::RunResult frame =
        zz::test::runProgram({"ffmpeg", "-v", "error", "-ss", "20", "-i", data.path() + "/movie/atruct.ogg",
                              "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(frame.status, 0);
    ASSERT_EQ(frame.output.size(), 320u * 240u * 3u);
    auto at = [&](int x, int y, int c) {
        return static_cast<unsigned char>(frame.output[(y * 320 + x) * 3 + c]);
    };
    // Top rows: blue sky (or a building); the road surface beside the car: dark grey.
    int sky = 0;
    for (int x = 100; x < 220; x += 10)
        sky += at(x, 4, 2) > at(x, 4, 0) + 20;
    EXPECT_GT(sky, 3);
    int road = 0; // right of the car, across the lanes
    for (int x = 200; x < 310; x += 10) {
        const int r = at(x, 215, 0), g = at(x, 215, 1), b = at(x, 215, 2);
        road += std::abs(r - g) + std::abs(g - b) < 30 && r < 140;
    }
    EXPECT_GT(road, 6);
}

} // namespace
