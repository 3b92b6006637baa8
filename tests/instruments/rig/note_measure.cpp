// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/instruments/rig/note_measure.h"

#include "tests/support/measure.h"

#include <algorithm>
#include <cmath>

namespace qndl::test {
namespace {

// The window is symmetric and reaches zero at both ends. The span needs at least two frames,
// because n - 1 divides, and `to` must not pass the end of x.
std::vector<double> hannWindowed(const std::vector<float>& x, size_t from, size_t to) {
    const size_t n = to - from;
    std::vector<double> w(n);
    for (size_t i = 0; i < n; ++i) w[i] = x[from + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1)));
    return w;
}

// An exact power stays as it is: 1024 gives 1024, 1000 gives 1024 and 0 gives 1.
size_t powerOfTwoAtLeast(size_t n) {
    size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

struct Line {
    double slope = 0.0, intercept = 0.0;
};

// Ordinary least squares. The xs must hold at least two different values, otherwise the
// denominator is zero; the callers here ask for three points first. Levels 0, -20, -40 at 0, 1, 2
// s give a slope of -20.
Line regress(const std::vector<double>& xs, const std::vector<double>& ys) {
    const double n = static_cast<double>(xs.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        sx += xs[i];
        sy += ys[i];
        sxx += xs[i] * xs[i];
        sxy += xs[i] * ys[i];
    }
    Line l;
    l.slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    l.intercept = (sy - l.slope * sx) / n;
    return l;
}

}  // namespace

// A stiff string's partials lie at f = n f0 sqrt(1 + B n²), so (f/n)² is a straight line over n²
// with intercept f0² and slope f0² B. The partials are searched upwards, and the line through
// those already found predicts where the next one lies, so errors in the guesses do not build up.
InharmonicityFit fitInharmonicity(const std::vector<float>& x, size_t from, size_t to, double rate, double f0Guess,
                                  double bGuess, int maxPartial) {
    InharmonicityFit fit;
    const std::vector<double> w = hannWindowed(x, from, to);
    // Zero padding by at least eight makes the bins fine enough for the peak search: a span of
    // 48000 frames becomes 524288 points, or 0.09 Hz per bin at 48 kHz.
    const size_t size = powerOfTwoAtLeast(8 * w.size());
    const std::vector<double> mag = magnitudeSpectrum(w, size);
    const double binHz = rate / static_cast<double>(size);
    const double strongest = *std::max_element(mag.begin(), mag.end());
    double f0 = f0Guess, b = bGuess;
    std::vector<double> n2, y;
    for (int n = 1; n <= maxPartial; ++n) {
        const double predicted = n * f0 * std::sqrt(1.0 + b * n * n);
        // A quarter of f0 to either side keeps the search clear of the neighbouring partials,
        // which lie about f0 away or more.
        const double half = 0.25 * f0;
        // The limits leave out the first and last bins, so the peak has a neighbour on both sides
        // for the parabola.
        const size_t lo = static_cast<size_t>(std::max(1.0, (predicted - half) / binHz));
        const size_t hi = std::min(mag.size() - 2, static_cast<size_t>((predicted + half) / binHz));
        // The predicted range has run off the top of the spectrum, and higher partials would lie
        // further out still.
        if (lo >= hi) break;
        const size_t peak = static_cast<size_t>(std::max_element(mag.begin() + lo, mag.begin() + hi + 1) - mag.begin());
        // A maximum on the edge of the range is the flank of something outside it, not a peak.
        // Partials more than 60 dB below the strongest bin are passed over too, but the search
        // goes on with the next one.
        if (peak == lo || peak == hi || mag[peak] < strongest * 1e-3) continue;
        const double a = std::log(mag[peak - 1]), c = std::log(mag[peak + 1]), m = std::log(mag[peak]);
        // The vertex of a parabola through the three log magnitudes gives a fraction of a bin.
        // Logs of -1, 0 and -0.5 move the peak by 0.17 bin towards the stronger right side.
        const double f = (peak + 0.5 * (a - c) / (a - 2.0 * m + c)) * binHz;
        if (n == 1) fit.first = f;
        n2.push_back(static_cast<double>(n) * n);
        y.push_back((f / n) * (f / n));
        if (n2.size() >= 3) {
            const Line l = regress(n2, y);
            // A line with no positive intercept has no real f0, so the previous prediction stays.
            // The clamp on b keeps the square root above defined; it serves the prediction only,
            // and the reported b can come out negative.
            if (l.intercept > 0.0) {
                f0 = std::sqrt(l.intercept);
                b = std::max(0.0, l.slope / l.intercept);
            }
        }
    }
    fit.partials = static_cast<int>(n2.size());
    // With fewer than three partials, only the count and, if found, the first partial's frequency
    // are filled in.
    if (fit.partials < 3) return fit;
    const Line l = regress(n2, y);
    fit.f0 = std::sqrt(l.intercept);
    fit.b = l.slope / l.intercept;
    return fit;
}

// Levels are taken in 20 ms frames, stamped with the frame's centre, and only whole frames within
// both the span and the take count. From 0.05 to 1.0 s at 48 kHz that is 47 frames of 960 samples.
double levelDecayT60(const std::vector<float>& x, double rate, double fromSeconds, double toSeconds) {
    const size_t frame = static_cast<size_t>(0.02 * rate);
    std::vector<double> t, db;
    for (size_t start = static_cast<size_t>(fromSeconds * rate);
         start + frame <= x.size() && start + frame <= static_cast<size_t>(toSeconds * rate); start += frame) {
        t.push_back((start + 0.5 * frame) / rate);
        db.push_back(rmsDb(x, start, start + frame));
    }
    return t60OfLevels(t, db);
}

// Two special results must be told apart: 0 means too few points to measure, 1e9 a level that does
// not fall. A slope of -12 dB per second gives 5 s.
double t60OfLevels(const std::vector<double>& seconds, const std::vector<double>& db) {
    if (seconds.size() < 3) return 0.0;
    const Line l = regress(seconds, db);
    return l.slope < 0.0 ? -60.0 / l.slope : 1e9;
}

double spectralCentroid(const std::vector<float>& x, size_t from, size_t to, double rate, double lowHz,
                        double highHz) {
    const std::vector<double> w = hannWindowed(x, from, to);
    const size_t size = powerOfTwoAtLeast(w.size());
    const std::vector<double> mag = magnitudeSpectrum(w, size);
    double num = 0.0, den = 0.0;
    // Bin 0 is left out so that a constant offset does not count. The weights are magnitudes, not
    // powers: 3 at 200 Hz and 1 at 400 Hz give 250 Hz. A silent span gives 0.
    for (size_t i = 1; i < mag.size(); ++i) {
        const double f = i * rate / static_cast<double>(size);
        if (f < lowHz || f > highHz) continue;
        num += mag[i] * f;
        den += mag[i];
    }
    return den > 0.0 ? num / den : 0.0;
}

double bandLevelDb(const std::vector<float>& x, size_t from, size_t to, double rate, double lowHz, double highHz) {
    to = std::min(to, x.size());
    // The same floor as the 1e-30 in the last line gives for silence, so a span too short to
    // window reads as silent.
    if (to <= from + 1) return -300.0;
    const std::vector<double> w = hannWindowed(x, from, to);
    const size_t size = powerOfTwoAtLeast(w.size());
    const std::vector<double> mag = magnitudeSpectrum(w, size);
    double energy = 0.0;
    for (size_t i = 1; i < mag.size(); ++i) {
        const double f = i * rate / static_cast<double>(size);
        // The upper limit is exclusive, so adjoining bands do not count a shared bin twice.
        if (f >= lowHz && f < highHz) energy += mag[i] * mag[i];
    }
    // Parseval over the window's own energy: the band's share of the RMS.
    double window = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double h = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (w.size() - 1));
        window += h * h;
    }
    // The factor 2 accounts for the mirrored negative frequencies of a real signal. Dividing by
    // the transform size and the window's energy makes the result independent of span length and
    // zero padding.
    return 10.0 * std::log10(2.0 * energy / (static_cast<double>(size) * window) + 1e-30);
}

// A Fourier sum at one exact frequency, which need not fall on a bin. Dividing by the sum of the
// window weights makes it read the partial's amplitude: a steady sine of amplitude 0.5 at that
// frequency gives about -6 dB.
double partialLevelDb(const std::vector<float>& x, size_t from, size_t to, double rate, double frequency) {
    const std::vector<double> w = hannWindowed(x, from, std::min(to, x.size()));
    double re = 0.0, im = 0.0, sum = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double phase = 2.0 * M_PI * frequency * static_cast<double>(from + i) / rate;
        re += w[i] * std::cos(phase);
        im += w[i] * std::sin(phase);
        sum += 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (w.size() - 1));
    }
    return 20.0 * std::log10(2.0 * std::hypot(re, im) / std::max(sum, 1e-30) + 1e-30);
}

double partialT60(const std::vector<float>& x, double rate, double frequency, double fromSeconds, double toSeconds) {
    // A Hann window of 0.25 s has its first zeros 8 Hz from the centre, which keeps neighbouring
    // partials out even for low notes. The windows overlap, starting every 0.1 s: a span from 0.3
    // to 3 s gives 25 levels. A take that ends early just gives fewer.
    const double window = 0.25;
    std::vector<double> t, db;
    for (double s = fromSeconds; s + window <= toSeconds; s += 0.1) {
        const auto from = static_cast<size_t>(s * rate);
        const auto to = static_cast<size_t>((s + window) * rate);
        if (to > x.size()) break;
        t.push_back(s + 0.5 * window);
        db.push_back(partialLevelDb(x, from, to, rate, frequency));
    }
    return t60OfLevels(t, db);
}

// The signal is shifted down by the guessed frequency, so the partial becomes a slow rotation
// whose phase slope is the error of the guess. With a guess of 440 Hz and a partial at 441 Hz, the
// phase gains one turn per second and 1 Hz is added.
double partialFrequency(const std::vector<float>& x, size_t from, size_t to, double rate, double guess) {
    to = std::min(to, x.size());
    const auto period = static_cast<size_t>(std::lround(rate / guess));
    // The averaging needs a period of at least one frame and a span longer than two of them;
    // otherwise 0 marks the missing result.
    if (period == 0 || to <= from + 2 * period) return 0.0;
    std::vector<double> re(to - from), im(to - from);
    for (size_t i = from; i < to; ++i) {
        const double phase = 2.0 * M_PI * guess * static_cast<double>(i) / rate;
        re[i - from] = x[i] * std::cos(phase);
        im[i - from] = -x[i] * std::sin(phase);
    }
    // Running sums over one period, then the unwrapped phase regressed on
    // the frame.
    double sr = 0.0, si = 0.0, previous = 0.0, unwrapped = 0.0;
    double n = 0.0, st = 0.0, sp = 0.0, stt = 0.0, stp = 0.0;
    for (size_t i = 0; i < re.size(); ++i) {
        sr += re[i];
        si += im[i];
        // Dropping the frame that leaves keeps the sum exactly one period long. Over that length
        // the mirrored component at twice the guess and the other harmonics largely cancel.
        if (i >= period) {
            sr -= re[i - period];
            si -= im[i - period];
        }
        // The first complete period ends at i = period - 1; earlier sums would give a disturbed
        // phase.
        if (i + 1 < period) continue;
        const double phase = std::atan2(si, sr);
        if (n > 0.0) {
            double step = phase - previous;
            // The step is brought back to within half a turn, so that the line stays continuous
            // where atan2 wraps: from 3.1 to -3.1 is a step of +0.08, not -6.2.
            step -= 2.0 * M_PI * std::round(step / (2.0 * M_PI));
            unwrapped += step;
        } else {
            unwrapped = phase;
        }
        previous = phase;
        const double t = static_cast<double>(i);
        n += 1.0;
        st += t;
        sp += unwrapped;
        stt += t * t;
        stp += t * unwrapped;
    }
    // The sums lag by a constant half period or so, which shifts only the intercept; the slope, in
    // radians per frame, is unaffected.
    const double slope = (n * stp - st * sp) / (n * stt - st * st);
    return guess + slope * rate / (2.0 * M_PI);
}

double partialPeakHz(const std::vector<float>& x, size_t from, size_t to, double rate, double guessHz, double span) {
    to = std::min(to, x.size());
    if (to <= from + 2) return 0.0;
    // A quarter of the window's bin: the parabola through the best point
    // and its neighbours then lands within a hundredth of a bin.
    const double step = rate / static_cast<double>(to - from) / 4.0;
    const double lo = guessHz * (1.0 - span), hi = guessHz * (1.0 + span);
    std::vector<double> db;
    // One level per trial frequency: a 1 s span around 440 Hz with a `span` of 0.01 is scanned
    // from 435.6 Hz in steps of 0.25 Hz, 36 points in all.
    for (double f = lo; f <= hi; f += step) db.push_back(partialLevelDb(x, from, to, rate, f));
    const size_t best = static_cast<size_t>(std::max_element(db.begin(), db.end()) - db.begin());
    double offset = 0.0;
    // A best point at either end of the scan has no second neighbour and is returned as it is, so
    // a result at the limit can mean that the peak lies outside. The test on `den` skips a flat
    // top.
    if (best > 0 && best + 1 < db.size()) {
        const double a = db[best - 1], b = db[best], c = db[best + 1];
        const double den = a - 2.0 * b + c;
        if (den < 0.0) offset = 0.5 * (a - c) / den;
    }
    return lo + (static_cast<double>(best) + offset) * step;
}

// The RMS of x over that of the reference, frame by frame: four times the energy gives 2. The
// shorter signal sets the length, an incomplete last frame is dropped, and a silent reference
// frame gives 0.
std::vector<double> envelopeRatio(const std::vector<float>& x, const std::vector<float>& reference, double rate,
                                  double frameSeconds) {
    const size_t frame = std::max<size_t>(1, static_cast<size_t>(frameSeconds * rate));
    const size_t n = std::min(x.size(), reference.size());
    std::vector<double> out;
    for (size_t at = 0; at + frame <= n; at += frame) {
        double a = 0.0, b = 0.0;
        for (size_t i = at; i < at + frame; ++i) {
            a += static_cast<double>(x[i]) * x[i];
            b += static_cast<double>(reference[i]) * reference[i];
        }
        out.push_back(b > 0.0 ? std::sqrt(a / b) : 0.0);
    }
    return out;
}

EnvelopeModulation envelopeModulation(const std::vector<double>& track, double frameSeconds, double fromSeconds,
                                      double toSeconds) {
    EnvelopeModulation m;
    const size_t from = static_cast<size_t>(fromSeconds / frameSeconds);
    const size_t to = std::min(track.size(), static_cast<size_t>(toSeconds / frameSeconds));
    if (to <= from + 2) return m;
    double mean = 0.0, largest = 0.0, smallest = 1e300;
    for (size_t i = from; i < to; ++i) {
        mean += track[i];
        largest = std::max(largest, track[i]);
        smallest = std::min(smallest, track[i]);
    }
    mean /= static_cast<double>(to - from);
    // The depth is the largest value over the smallest: 1.0 against 0.5 is 6 dB. The floor keeps a
    // trough of zero finite.
    m.troughDb = 20.0 * std::log10(largest / std::max(smallest, 1e-30));
    std::vector<double> crossings;  // in frames, interpolated
    for (size_t i = from + 1; i < to; ++i)
        if (track[i - 1] < mean && track[i] >= mean)
            crossings.push_back(static_cast<double>(i - 1) + (mean - track[i - 1]) / (track[i] - track[i - 1]));
    if (crossings.size() >= 2)
        m.rate = static_cast<double>(crossings.size() - 1) / ((crossings.back() - crossings.front()) * frameSeconds);
    return m;
}

double rmsDb(const std::vector<float>& x, size_t from, size_t to) {
    double s = 0.0;
    to = std::min(to, x.size());
    for (size_t i = from; i < to; ++i) s += static_cast<double>(x[i]) * x[i];
    // The small term keeps the logarithm finite, so silence reads -300 dB. A full-scale sine reads
    // about -3 dB.
    return 10.0 * std::log10(s / std::max<size_t>(1, to - from) + 1e-30);
}

size_t firstSoundingFrame(const std::vector<float>& x) {
    float peak = 0.0f;
    for (float v : x) peak = std::max(peak, std::fabs(v));
    // The threshold lies 80 dB below the take's own peak, so quiet and loud notes are treated
    // alike. In an all-zero take nothing exceeds it, and the length is returned.
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > 1e-4f * peak) return i;
    return x.size();
}

double largestStep(const std::vector<float>& x, size_t from, size_t to) {
    double m = 0.0;
    to = std::min(to, x.size());
    // Each step looks back one sample, so the start is at least 1. For a later `from`, the jump
    // from the sample before it is included, which catches a break exactly at the note off.
    for (size_t i = std::max<size_t>(from, 1); i < to; ++i)
        m = std::max(m, std::fabs(static_cast<double>(x[i]) - x[i - 1]));
    return m;
}

}  // namespace qndl::test
