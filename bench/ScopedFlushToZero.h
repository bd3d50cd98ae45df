#pragma once

#include <xmmintrin.h>

// Flush-to-zero and denormals-are-zero while it lives, as the processor runs the kernel.
class ScopedFlushToZero
{
public:
    ScopedFlushToZero() : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040u); }
    ~ScopedFlushToZero() { _mm_setcsr (saved); }

    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;

private:
    unsigned int saved;
};
