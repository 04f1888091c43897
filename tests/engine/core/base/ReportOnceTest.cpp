// A report site goes quiet when its handler says "not again", and a once-a-run hint is given once
// however many threads pass the site together.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/base/kvReportOnce.h"

using Zuz::Core::kvReportOnce;

TEST(ReportOnce, SiteReportsUntilTheHandlerAnswersNotAgain) {
    // The handler's answers in order; the site must pass each through and stop after "not again".
    const int answers[] = {0, 1, 3, kvReportOnce::kNotAgain, 0, 0};
    kvReportOnce site;
    int reports = 0;
    std::vector<int> seen;
    for (int answer : answers)
        seen.push_back(site([&] {
            ++reports;
            return answer;
        }));
    EXPECT_EQ(reports, 4);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 3, kvReportOnce::kNotAgain, 0, 0}));
    EXPECT_TRUE(site.quiet());
    site.reset();
    EXPECT_EQ(site([] { return 1; }), 1);
}

TEST(ReportOnce, SitesAreIndependent) {
    kvReportOnce a, b;
    a([] { return kvReportOnce::kNotAgain; });
    int reports = 0;
    b([&] { return ++reports, 0; });
    EXPECT_TRUE(a.quiet());
    EXPECT_FALSE(b.quiet());
    EXPECT_EQ(reports, 1);
}

TEST(ReportOnce, FirstIsTrueForExactlyOneOfManyThreads) {
    for (int round = 0; round < 20; ++round) {
        kvReportOnce site;
        std::atomic<int> winners{0};
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        constexpr int kThreads = 8;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&] {
                ready.fetch_add(1);
                while (ready.load() < kThreads) {
                }
                if (site.first())
                    winners.fetch_add(1);
            });
        for (auto& t : threads)
            t.join();
        ASSERT_EQ(winners.load(), 1);
        EXPECT_TRUE(site.quiet());
    }
}
