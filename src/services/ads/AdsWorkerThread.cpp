/*
 * Run takes one task at a time from a mutex-guarded queue and sleeps on a condition variable while
 * it is empty; Push and the destructor change the shared state under the lock, then wake it.
 */
#include "services/ads/AdsWorkerThread.h"

#ifndef __EMSCRIPTEN__
namespace ads {

// m_Thread is declared last in the class, so the mutex, queue and stop flag exist before Run can
// touch them.
AdsWorkerThread::AdsWorkerThread() : m_Thread([this] { Run(); }) {}

AdsWorkerThread::~AdsWorkerThread() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
}

void AdsWorkerThread::Push(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.push_back(std::move(fn));
    }
    m_Wake.notify_one();
}

void AdsWorkerThread::Run() {
    for (;;) {
        std::function<void()> fn;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Wake.wait(lock, [this] { return m_Stop || !m_Queue.empty(); });
            if (m_Queue.empty()) return; // stopping and drained
            fn = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        // Called with the lock released, so a task may itself call Push without deadlock.
        fn();
    }
}

} // namespace ads
#endif
