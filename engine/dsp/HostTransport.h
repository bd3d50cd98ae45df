#pragma once

// The kernel's copy of the host's musical position, written before every block.
struct HostTransport
{
    double tempo = 0.0;
    double timeSignatureNumerator = 0.0;
    int timeSignatureDenominator = 0;
    double positionInQuarterNotes = 0.0;
    bool playing = false;
    double positionInSamples = 0.0;
    double loopStartInQuarterNotes = 0.0;
    double loopEndInQuarterNotes = 0.0;
};
