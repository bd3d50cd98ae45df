#pragma once

// The combined magnitude response a double filter pad draws: a low-pass and a high-pass biquad at
// the fixed drawing rate of 44100 Hz, each counted only while it is on.
class DoubleFilterResponse
{
public:
    void setLowPass (float cutoff, float resonance, bool on);
    void setHighPass (float cutoff, float resonance, bool on);

    // The product of the magnitudes of the filters that are on (1 with none), 0 above half the
    // drawing rate.
    float magnitudeAt (float frequency) const;

private:
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

        double magnitudeAt (double theta) const;
    };

    Biquad lowPass;
    Biquad highPass;
    bool lowPassOn = false;
    bool highPassOn = false;
};
