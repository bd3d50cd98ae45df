/*
 * Detects once, at load, whether this processor and operating system can run AVX2 code, and holds
 * the switch that wideVectorsAvailable reads; allowWideVectors can turn the wide paths off, but
 * never on where they are absent.
 */
#include "Float8.h"

#if KOVRIN_FLOAT8 && defined(_MSC_VER) && ! defined(__clang__)
 #include <intrin.h>
#endif

namespace
{
    bool processorRunsFloat8() noexcept
    {
#if KOVRIN_FLOAT8 && (defined(__GNUC__) || defined(__clang__))
        // Also checks that the operating system saves the AVX registers.
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
#elif KOVRIN_FLOAT8 && defined(_MSC_VER)
        int info[4];
        __cpuid (info, 1);
        const bool avx = (info[2] & (1 << 28)) != 0;
        const bool osSavesRegisters = (info[2] & (1 << 27)) != 0;
        __cpuidex (info, 7, 0);
        const bool avx2 = (info[1] & (1 << 5)) != 0;
        // Bits 1 and 2 of XCR0 show that the operating system saves the SSE and AVX registers;
        // CPUID bits alone do not prove that.
        return avx && avx2 && osSavesRegisters && (_xgetbv (0) & 6) == 6;
#else
        return false;
#endif
    }

    const bool hasFloat8 = processorRunsFloat8();
}

std::atomic<bool> WideVectorsDetail::enabled { hasFloat8 };

void allowWideVectors (bool allowed) noexcept
{
    WideVectorsDetail::enabled.store (allowed && hasFloat8, std::memory_order_relaxed);
}
