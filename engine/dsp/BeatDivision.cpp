/*
 * Maps a tempo-synced rate value to its display name in a fixed 18-entry table, or to empty text
 * outside it.
 */
#include "BeatDivision.h"

const char* beatDivisionName (int value)
{
    static const char* const names[beatDivisionCount] = {
        "32/1", "16/1", "8/1", "4/1", "2/1", "1/1", "1/2", "3/8", "1/3",
        "5/16", "1/4", "3/16", "1/6", "1/8", "1/12", "1/16", "1/24", "1/32"
    };

    if (value < 0 || value >= beatDivisionCount)
        return "";

    return names[value];
}
