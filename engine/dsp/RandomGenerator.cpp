/*
 * Seeds from the clock, so seeds taken within one second repeat.
 */
#include "RandomGenerator.h"

#include <ctime>

void RandomGenerator::seedFromClock() noexcept
{
    seed (static_cast<uint32_t> (std::time (nullptr)));
}
