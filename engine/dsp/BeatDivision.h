#pragma once

// Display names of the tempo-synced LFO rates, indexed by the rate parameter's integer value (0..17).
// Values outside that range yield an empty text.
const char* beatDivisionName (int value);

constexpr int beatDivisionCount = 18;
