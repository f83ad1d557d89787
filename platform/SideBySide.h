#pragma once
// Work over a long list split into ranges that run side by side on the
// machine's cores: reading a select's hundred thousand rows or building a
// grid's lines from them, where each line depends only on its own row.
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

// Starts the thread of one range. A machine out of threads (a process at its
// limit) makes std::thread throw std::system_error; tests put a start here
// that fails as such a machine does.
using SideBySideStart = std::thread (*)(std::function<void()> run);
inline std::thread SideBySideStartThread(std::function<void()> run) { return std::thread(std::move(run)); }
inline SideBySideStart g_pfnSideBySideStart = &SideBySideStartThread;

// The threads the ranges after the first run on with the usual start: started
// when first needed and kept for the program's life, range k always on the
// same one. Each thread has a memory pool of its own (the C library gives
// every thread one); a list worked on again gives each range the thread, and
// so the pool, that held its memory the last time, where the room it left is
// found again instead of fresh memory (a long select's parts are read on
// them too). Runs `job` on thread k (from 0) and returns at once; false when
// that thread cannot be started (job not taken).
bool SideBySidePost(int k, std::function<void()> job);
// Whether the calling thread is one of them (its own side-by-side work then
// runs where it is: a thread waiting for its fellows could wait for itself).
bool SideBySideOnPoolThread();

// Calls work(from, to) for consecutive ranges covering [0, count). When
// count * weight (the work of all items, in units of about one cell) is
// below minWork it is one call on the calling thread; else up to eight
// ranges of at least minWork each, the first on the calling thread and the
// others on the kept threads (above), all finished before it returns. Called
// on one of those, it is one call where it is. work must
// only read what the ranges share and write only what its own range owns.
// An exception thrown in a range reaches the caller (the first one thrown
// there, after every range has ended), as it would from a single call.
// A thread that cannot be started is no failure of the work: its range and
// every later one run on the calling thread after its own, so the work is
// done on the threads there are, as slower, never left undone.
template <class Work>
void ForRangesSideBySide(int count, qint64 weight, Work&& work, qint64 minWork = 100000) {
    if (count <= 0) return;
    const qint64 total = static_cast<qint64>(count) * std::max<qint64>(weight, 1);
    const int ranges = static_cast<int>(std::min<qint64>(
        {total / std::max<qint64>(minWork, 1), std::max(1, QThread::idealThreadCount()), 8, count}));
    if (ranges <= 1 || SideBySideOnPoolThread()) {
        work(0, count);
        return;
    }
    // Tests that put a start of their own get threads of their own per call.
    const bool pooled = g_pfnSideBySideStart == &SideBySideStartThread;
    const int per = (count + ranges - 1) / ranges;
    std::vector<std::exception_ptr> failed(static_cast<std::size_t>(ranges));
    std::vector<std::thread> others;
    others.reserve(static_cast<std::size_t>(ranges - 1));
    std::vector<std::tuple<int, int, int>> here;  // ranges no thread took: k, from, to
    here.reserve(static_cast<std::size_t>(ranges - 1));
    const auto runRange = [&work, &failed](int k, int from, int to) {
        try {
            work(from, to);
        } catch (...) {
            failed[static_cast<std::size_t>(k)] = std::current_exception();
        }
    };
    // The ranges handed to the kept threads, not ended yet.
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
    for (int from = per, k = 1; from < count; from += per, ++k) {
        const int to = std::min(count, from + per);
        if (here.empty()) {
            if (pooled) {
                {
                    const std::lock_guard<std::mutex> hold(lock);
                    ++running;
                }
                bool posted = false;
                try {
                    posted = SideBySidePost(k - 1, [&runRange, &lock, &ended, &running, k, from, to] {
                        runRange(k, from, to);
                        // Told while held: the caller cannot end (and take these
                        // with it) before this thread lets go.
                        const std::lock_guard<std::mutex> hold(lock);
                        --running;
                        ended.notify_all();
                    });
                } catch (...) {
                    // Not handed over: run here.
                }
                if (posted) continue;
                const std::lock_guard<std::mutex> hold(lock);
                --running;
            } else {
                try {
                    others.push_back(g_pfnSideBySideStart([&runRange, k, from, to] { runRange(k, from, to); }));
                    continue;
                } catch (...) {
                    // No thread for it (nor for the ranges after it).
                }
            }
        }
        here.emplace_back(k, from, to);
    }
    runRange(0, 0, std::min(count, per));
    for (const auto& [k, from, to] : here) runRange(k, from, to);
    for (std::thread& t : others) t.join();
    {
        std::unique_lock<std::mutex> hold(lock);
        ended.wait(hold, [&running] { return running == 0; });
    }
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
}
