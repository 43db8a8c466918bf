/*
 * Shares out job indexes from one counter under m_lock, while the jobs themselves run unlocked.
 * run() posts a batch, works on it too and waits until every job has finished, so the job pointer
 * stays valid throughout. Calls to run() must not overlap, since the batch state is shared.
 */
#include "render/Workers.h"

namespace tizmo {

Workers::Workers(int threads)
{
    for (int i = 1; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

Workers::~Workers()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        t.join();
}

// The caller must hold m_lock.
bool Workers::take(int* index)
{
    if (!m_job || m_next >= m_count)
        return false;
    *index = m_next++;
    return true;
}

void Workers::run(int count, const std::function<void(int)>& job)
{
    if (m_threads.empty() || count <= 1) {
        for (int i = 0; i < count; ++i)
            job(i);
        return;
    }
    std::unique_lock<std::mutex> lock(m_lock);
    m_job = &job;
    m_count = count;
    m_next = 0;
    m_finished = 0;
    ++m_batch;
    m_wake.notify_all();
    int index;
    while (take(&index)) {
        lock.unlock();
        job(index);
        lock.lock();
        ++m_finished;
    }
    m_done.wait(lock, [&] { return m_finished == m_count; });
    m_job = nullptr;
}

void Workers::work()
{
    std::unique_lock<std::mutex> lock(m_lock);
    unsigned seen = 0;
    while (true) {
        // The batch number keeps a helper from waking again for a batch it has seen; the m_job
        // test keeps a late one asleep once the batch is over.
        m_wake.wait(lock, [&] { return m_stop || (m_batch != seen && m_job); });
        if (m_stop)
            return;
        seen = m_batch;
        int index;
        while (take(&index)) {
            const auto* job = m_job;
            lock.unlock();
            (*job)(index);
            lock.lock();
            if (++m_finished == m_count)
                m_done.notify_all();
        }
    }
}

} // namespace tizmo
