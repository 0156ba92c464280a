#pragma once
// A thread of the ads SDK stand-in that delivers callbacks off the main thread, the way some native SDKs do,
// so that the hand-over to the main thread is exercised. The web build has no threads and no such mode.
#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ads {

class AdsWorkerThread {
  public:
    AdsWorkerThread();
    // Runs what is still queued, then joins.
    ~AdsWorkerThread();
    AdsWorkerThread(const AdsWorkerThread&) = delete;
    AdsWorkerThread& operator=(const AdsWorkerThread&) = delete;

    // Runs fn on the worker thread; calls run in the order pushed.
    void Push(std::function<void()> fn);
    std::thread::id Id() const { return m_Thread.get_id(); }

  private:
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Queue;
    bool m_Stop = false;
    std::thread m_Thread;
};

} // namespace ads
#endif
