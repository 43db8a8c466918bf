// A few threads that run one batch of independent jobs at a time.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tizmo {

class Workers {
public:
    // threads - 1 helpers; the caller of run() is the last worker.
    explicit Workers(int threads);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Calls job(0) ... job(count - 1), spread over the threads; returns when all are done.
    void run(int count, const std::function<void(int)>& job);

private:
    void work();
    bool take(int* index);

    std::vector<std::thread> m_threads;
    std::mutex m_lock;
    std::condition_variable m_wake, m_done;
    const std::function<void(int)>* m_job = nullptr;
    int m_count = 0, m_next = 0, m_finished = 0;
    unsigned m_batch = 0;
    bool m_stop = false;
};

} // namespace tizmo
