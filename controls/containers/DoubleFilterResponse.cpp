/*
 * Computes the magnitude response drawn for a low-pass and a high-pass biquad. Each setter turns a
 * cutoff in hertz and a resonance in dB into biquad coefficients through the shared
 * bilinear-transform terms and stores them with an on flag. magnitudeAt maps a frequency to an
 * angle on the unit circle, evaluates each filter that is on there and multiplies the results.
 */
#include "DoubleFilterResponse.h"

#include <cmath>
#include <complex>

namespace
{
    constexpr float pi = 3.14159265358979323846f;
    constexpr float drawingRate = 44100.0f;
    constexpr float drawingNyquist = drawingRate / 2.0f;

    // The bilinear-transform terms both filters share.
    struct Prewarped
    {
        // K is the tangent of the cutoff's angle at 44100 Hz, Q is 10^(resonance/20) so 0 dB gives
        // 1, and n scales the coefficients so the leading denominator term is 1; for a cutoff of
        // 11025 Hz and 0 dB, K = 1, Q = 1 and n = 1/3.
        Prewarped (float cutoff, float resonance)
            : K (std::tan (pi * cutoff / drawingRate)),
              Q (std::pow (10.0f, 0.05f * resonance)),
              n (1.0f / (1.0f + K / Q + K * K))
        {
        }

        float a1() const noexcept { return 2.0f * (K * K - 1.0f) * n; }
        float a2() const noexcept { return (1.0f - K / Q + K * K) * n; }

        const float K;
        const float Q;
        const float n;
    };
}

// Evaluates the transfer function at z = e^(i·theta) multiplied through by z², which leaves the
// magnitude unchanged because |z²| is 1.
double DoubleFilterResponse::Biquad::magnitudeAt (double theta) const
{
    const std::complex<double> z1 = std::polar (1.0, theta);
    const std::complex<double> z2 = std::polar (1.0, 2.0 * theta);
    const auto numerator = static_cast<double> (b0) * z2 + static_cast<double> (b1) * z1 + static_cast<double> (b2);
    const auto denominator = z2 + static_cast<double> (a1) * z1 + static_cast<double> (a2);
    return std::abs (numerator) / std::abs (denominator);
}

void DoubleFilterResponse::setLowPass (float cutoff, float resonance, bool on)
{
    lowPassOn = on;

    if (! on)
        return;

    const Prewarped p (cutoff, resonance);
    // This numerator gives a gain of exactly 1 at 0 Hz: at z = 1 both numerator and denominator
    // sum to 4·K²·n.
    const float b = p.K * p.K * p.n;
    lowPass = { b, 2.0f * b, b, p.a1(), p.a2() };
}

void DoubleFilterResponse::setHighPass (float cutoff, float resonance, bool on)
{
    highPassOn = on;

    if (! on)
        return;

    const Prewarped p (cutoff, resonance);
    // This numerator gives a gain of exactly 1 at half the rate: at z = -1 both numerator and
    // denominator sum to 4·n.
    highPass = { p.n, -2.0f * p.n, p.n, p.a1(), p.a2() };
}

float DoubleFilterResponse::magnitudeAt (float frequency) const
{
    if (frequency > drawingNyquist)
        return 0.0f;

    // Maps half the drawing rate to pi, so 11025 Hz gives pi/2.
    const double theta = 3.14159265358979323846 * static_cast<double> (frequency) / static_cast<double> (drawingNyquist);
    double magnitude = 1.0;

    if (lowPassOn)
        magnitude *= lowPass.magnitudeAt (theta);

    if (highPassOn)
        magnitude *= highPass.magnitudeAt (theta);

    return static_cast<float> (magnitude);
}
