#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/SideBySide.h"

namespace {

// The ranges a split hands out, in the order they were called.
std::vector<std::pair<int, int>> rangesOf(int count, qint64 weight, qint64 minWork) {
    std::mutex m;
    std::vector<std::pair<int, int>> ranges;
    ForRangesSideBySide(
        count, weight,
        [&](int from, int to) {
            std::lock_guard<std::mutex> lock(m);
            ranges.emplace_back(from, to);
        },
        minWork);
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

}  // namespace

// Every item is worked on once, the ranges follow one another without gap;
// small work stays one call.
TEST(SideBySide, RangesCoverEveryItemOnce) {
    const struct {
        int count;
        qint64 weight, minWork;
        bool single;  // one call, whatever the machine
    } cases[] = {{0, 1, 10, true},     {1, 1000, 10, true}, {99, 1, 100, true},
                 {1000, 1, 100, false}, {7, 1000, 10, false}, {100001, 16, 100000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " x " << c.weight);
        const auto ranges = rangesOf(c.count, c.weight, c.minWork);
        if (c.count == 0) {
            EXPECT_TRUE(ranges.empty());
            continue;
        }
        ASSERT_FALSE(ranges.empty());
        EXPECT_LE(ranges.size(), 8u);
        if (c.single || QThread::idealThreadCount() < 2) {
            EXPECT_EQ(ranges.size(), 1u);
        }
        int next = 0;
        for (const auto& [from, to] : ranges) {
            EXPECT_EQ(from, next);
            EXPECT_LT(from, to);
            next = to;
        }
        EXPECT_EQ(next, c.count);
    }
    std::vector<std::atomic<int>> seen(50000);
    ForRangesSideBySide(static_cast<int>(seen.size()), 10, [&](int from, int to) {
        for (int i = from; i < to; ++i) ++seen[static_cast<std::size_t>(i)];
    });
    int wrong = 0;
    for (const auto& s : seen) wrong += s != 1;
    EXPECT_EQ(wrong, 0);
}

// A range that throws: the exception reaches the caller after all ranges
// have ended, and the program goes on.
TEST(SideBySide, AnExceptionInARangeReachesTheCaller) {
    for (const int failing : {0, 999}) {
        std::atomic<int> done{0};
        EXPECT_THROW(ForRangesSideBySide(
                         1000, 1000,
                         [&](int from, int to) {
                             if (from <= failing && failing < to) throw std::runtime_error("range failed");
                             ++done;
                         },
                         1000),
                     std::runtime_error)
            << failing;
        if (QThread::idealThreadCount() >= 2) {
            EXPECT_GE(done.load(), 1) << "the other ranges ran to their end";
        }
    }
}

namespace {

// Thread starts that fail as on a machine at its limit of threads, after the
// first `allowed` ones; put back when the test ends.
class ThreadsRunOut {
public:
    explicit ThreadsRunOut(int allowed) {
        s_allowed = allowed;
        s_started = 0;
        g_pfnSideBySideStart = [](std::function<void()> run) {
            if (s_started.fetch_add(1) >= s_allowed)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            return std::thread(std::move(run));
        };
    }
    ~ThreadsRunOut() { g_pfnSideBySideStart = &SideBySideStartThread; }

private:
    static inline std::atomic<int> s_started{0};
    static inline int s_allowed = 0;
};

}  // namespace

// A thread that cannot be started leaves its ranges to the caller's thread:
// every item is still worked on once, an exception in one of those ranges
// still reaches the caller, and the program goes on.
TEST(SideBySide, RangesWithoutAThreadRunOnTheCallersThread) {
    if (QThread::idealThreadCount() < 2) GTEST_SKIP() << "one core: no range gets a thread of its own";
    for (const int allowed : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << allowed << " threads start");
        ThreadsRunOut limit(allowed);
        std::vector<std::atomic<int>> seen(20000);
        std::mutex m;
        std::vector<std::thread::id> ranOn;
        const std::thread::id caller = std::this_thread::get_id();
        ForRangesSideBySide(
            static_cast<int>(seen.size()), 1000,
            [&](int from, int to) {
                for (int i = from; i < to; ++i) ++seen[static_cast<std::size_t>(i)];
                std::lock_guard<std::mutex> lock(m);
                ranOn.push_back(std::this_thread::get_id());
            },
            1000);
        int wrong = 0;
        for (const auto& s : seen) wrong += s != 1;
        EXPECT_EQ(wrong, 0);
        ASSERT_GE(ranOn.size(), 2u);
        const auto others = std::count_if(ranOn.begin(), ranOn.end(), [&](std::thread::id t) { return t != caller; });
        EXPECT_LE(others, allowed) << "no more threads than started";

        // The last range fails where it runs, on the caller's thread.
        EXPECT_THROW(ForRangesSideBySide(
                         1000, 1000,
                         [](int, int to) {
                             if (to == 1000) throw std::runtime_error("range failed");
                         },
                         1000),
                     std::runtime_error);
    }
}

// With the usual start, the ranges after the first run on threads kept from
// one call to the next, each range on the same one every time (so a list
// worked on again finds its memory where it left it), never the caller's;
// work split again inside a range runs there, every item once.
TEST(SideBySide, RangesRunOnTheSameKeptThreadsEveryTime) {
    if (QThread::idealThreadCount() < 2) GTEST_SKIP() << "one core: no range gets a thread of its own";
    const std::thread::id caller = std::this_thread::get_id();
    const auto threadsOf = [&] {
        std::mutex m;
        std::map<int, std::thread::id> ranOn;
        ForRangesSideBySide(
            8000, 1000,
            [&](int from, int) {
                const std::lock_guard<std::mutex> lock(m);
                ranOn[from] = std::this_thread::get_id();
            },
            1000);
        return ranOn;
    };
    const auto first = threadsOf();
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first.begin()->second, caller);
    for (auto it = std::next(first.begin()); it != first.end(); ++it) EXPECT_NE(it->second, caller) << it->first;
    for (int round = 0; round < 3; ++round) EXPECT_EQ(threadsOf(), first) << round;

    std::vector<std::atomic<int>> seen(8000);
    ForRangesSideBySide(
        8, 1000,
        [&](int from, int to) {
            for (int part = from; part < to; ++part)
                ForRangesSideBySide(
                    1000, 1000,
                    [&](int a, int b) {
                        for (int i = a; i < b; ++i) ++seen[static_cast<std::size_t>(part * 1000 + i)];
                    },
                    1000);
        },
        1000);
    int wrong = 0;
    for (const auto& s : seen) wrong += s != 1;
    EXPECT_EQ(wrong, 0);
}
