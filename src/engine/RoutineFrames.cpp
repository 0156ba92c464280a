#include <cstddef>
#include <new>

#include "engine/Routine.h"

#if defined(__SANITIZE_ADDRESS__)
#define MEMODRAW_ROUTINE_FRAMES_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEMODRAW_ROUTINE_FRAMES_ASAN 1
#endif
#endif
#ifdef MEMODRAW_ROUTINE_FRAMES_ASAN
extern "C" void __asan_poison_memory_region(void const volatile* addr, size_t size);
extern "C" void __asan_unpoison_memory_region(void const volatile* addr, size_t size);
#endif

namespace engine {

namespace {
// Coroutine frames by size class (64 bytes apart): a routine started again and again reuses the frame of
// one that ended, so starting routines in steady play allocates nothing. Blocks are kept for the life of
// the thread; a free block is poisoned for AddressSanitizer, so a frame used after its end is still caught.
constexpr std::size_t c_FrameGrain = 64;
constexpr std::size_t c_FrameClasses = 64; // pooled up to 4 KiB; larger frames come from the heap

struct FreeFrame {
    FreeFrame* next;
};
thread_local FreeFrame* t_FreeFrames[c_FrameClasses] = {};

std::size_t FrameClass(std::size_t size) {
    return (size + c_FrameGrain - 1) / c_FrameGrain;
}
} // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t k = FrameClass(size);
    if (k >= c_FrameClasses) return ::operator new(size);
    if (FreeFrame* f = t_FreeFrames[k]) {
#ifdef MEMODRAW_ROUTINE_FRAMES_ASAN
        __asan_unpoison_memory_region(f, k * c_FrameGrain);
#endif
        t_FreeFrames[k] = f->next;
        return f;
    }
    return ::operator new(k* c_FrameGrain);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const std::size_t k = FrameClass(size);
    if (k >= c_FrameClasses) {
        ::operator delete(p);
        return;
    }
    auto* f = static_cast<FreeFrame*>(p);
    f->next = t_FreeFrames[k];
    t_FreeFrames[k] = f;
#ifdef MEMODRAW_ROUTINE_FRAMES_ASAN
    // Off limits until it is handed out again, but for the link (a leak checker follows it to the blocks).
    __asan_poison_memory_region(f + 1, k * c_FrameGrain - sizeof(FreeFrame));
#endif
}

} // namespace engine
