/*
 * Runs jobs on numbered threads that are kept for the program's life. SideBySidePost(k, job)
 * queues job for thread k, starting the missing threads 0..k first, and each thread runs its jobs
 * one at a time in posting order. SideBySideOnPoolThread reports whether the caller is one of
 * these threads.
 */
#include "SideBySide.h"

#include <deque>
#include <memory>

namespace {

// Set by each worker as it starts, so only code running on a pool thread sees true.
thread_local bool t_onPool = false;

// One kept thread and the jobs waiting for it.
struct Worker {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    void run() {
        t_onPool = true;
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> hold(lock);
                // The predicate covers spurious wakeups. The job runs after the lock is released,
                // so posting while a job runs does not wait for it to finish.
                changed.wait(hold, [&] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }
};

class Pool {
public:
    static Pool& instance() {
        // The pool is never deleted, so its mutexes outlive the detached threads still waiting on
        // them at exit.
        static Pool* pool = new Pool;  // never ended: its threads wait until the program ends
        return *pool;
    }

    bool post(int k, std::function<void()> job) {
        if (k < 0) return false;
        Worker* w = nullptr;
        {
            const std::lock_guard<std::mutex> hold(m_startLock);
            // Missing slots below k are filled too: post(3) on an empty pool starts four threads.
            // If a start throws, the threads already started stay, and the job is not queued.
            while (static_cast<int>(m_workers.size()) <= k) {
                auto worker = std::make_unique<Worker>();
                Worker* started = worker.get();
                try {
                    std::thread t = SideBySideStartThread([started] { started->run(); });
                    t.detach();
                } catch (...) {
                    return false;
                }
                m_workers.push_back(std::move(worker));
            }
            w = m_workers[static_cast<std::size_t>(k)].get();
        }
        {
            const std::lock_guard<std::mutex> hold(w->lock);
            w->jobs.push_back(std::move(job));
        }
        w->changed.notify_one();
        return true;
    }

private:
    std::mutex m_startLock;
    std::vector<std::unique_ptr<Worker>> m_workers;
};

}  // namespace

bool SideBySidePost(int k, std::function<void()> job) { return Pool::instance().post(k, std::move(job)); }

bool SideBySideOnPoolThread() { return t_onPool; }
