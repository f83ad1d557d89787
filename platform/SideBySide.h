#pragma once
// Work over a long list split into ranges that run side by side on the
// machine's cores: reading a select's hundred thousand rows or building a
// grid's lines from them, where each line depends only on its own row.
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

// Calls work(from, to) for consecutive ranges covering [0, count). When
// count * weight (the work of all items, in units of about one cell) is
// below minWork it is one call on the calling thread; else up to eight
// ranges of at least minWork each, the first on the calling thread and the
// others on threads of their own, all finished before it returns. work must
// only read what the ranges share and write only what its own range owns.
// An exception thrown in a range reaches the caller (the first one thrown
// there, after every range has ended), as it would from a single call.
template <class Work>
void ForRangesSideBySide(int count, qint64 weight, Work&& work, qint64 minWork = 100000) {
    if (count <= 0) return;
    const qint64 total = static_cast<qint64>(count) * std::max<qint64>(weight, 1);
    const int ranges = static_cast<int>(std::min<qint64>(
        {total / std::max<qint64>(minWork, 1), std::max(1, QThread::idealThreadCount()), 8, count}));
    if (ranges <= 1) {
        work(0, count);
        return;
    }
    const int per = (count + ranges - 1) / ranges;
    std::vector<std::exception_ptr> failed(static_cast<std::size_t>(ranges));
    std::vector<std::thread> others;
    others.reserve(static_cast<std::size_t>(ranges - 1));
    for (int from = per, k = 1; from < count; from += per, ++k) {
        const int to = std::min(count, from + per);
        others.emplace_back([&work, &failed, k, from, to] {
            try {
                work(from, to);
            } catch (...) {
                failed[static_cast<std::size_t>(k)] = std::current_exception();
            }
        });
    }
    try {
        work(0, std::min(count, per));
    } catch (...) {
        failed[0] = std::current_exception();
    }
    for (std::thread& t : others) t.join();
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
}
