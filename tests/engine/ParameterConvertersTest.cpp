/*
 * Checks that frequencyToNote maps 440 Hz to note 69, within 1e-4.
 */
#include "ParameterConverters.h"

#include <gtest/gtest.h>

TEST (NoteFunctions, Concert_A_is_note_69)
{
    EXPECT_NEAR (frequencyToNote (440.0f), 69.0f, 1.0e-4f);
}
