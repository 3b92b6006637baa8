// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/spectrogram/spectrogram_image.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace qndl {
namespace {

// Computes Hann-windowed FFT frames of mono samples and paints them as stacked heat maps with axes
// and a colour legend. drawSpectrograms sizes the picture by the number of panels, and drawPanel
// takes one frame per pixel column, finds the nearest bin for each row and colours its level.
// spectrogramLevelDb reads levels through the same frameSpectrum and floor, so its figures share
// the picture's scale. No state is kept between calls. The constants below place plot and axis
// marks together, and yToHz and hzToY must describe the same axis or the marks drift off the
// sound.
constexpr int kPlotWidth = 900;
constexpr int kPlotHeight = 320;
constexpr int kLeft = 70, kRight = 90, kTop = 30, kBottom = 40;
constexpr double kLowHz = 20.0, kHighHz = 20000.0;
constexpr size_t kWindow = 2048;  // 46 ms at 44.1 kHz: partials of C4 apart
constexpr double kPi = 3.14159265358979323846;

// Magnitudes of the Hann-windowed frame, bins 0..size/2, by a radix-2 FFT.
std::vector<double> frameSpectrum(const std::vector<float>& x, size_t start, size_t window) {
    // The window must be a power of two, because the reordering and the doubling passes below
    // halve it down to 1.
    std::vector<std::complex<double>> a(window);
    for (size_t i = 0; i < window; ++i) {
        const size_t n = start + i;
        const double h = 0.5 - 0.5 * std::cos(2.0 * kPi * i / (window - 1));
        // Positions past the end count as silence, so a frame may start anywhere, even beyond the
        // last sample.
        a[i] = n < x.size() ? x[n] * h : 0.0;
    }
    // Puts the input in bit-reversed order, j being i with its bits mirrored. For 8 points, 1
    // swaps with 4 and 3 with 6; the test i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < window; ++i) {
        size_t bit = window >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass joins neighbouring transforms of len / 2 into one of len; 2048 points take 11
    // passes.
    for (size_t len = 2; len <= window; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
        for (size_t i = 0; i < window; i += len) {
            std::complex<double> wn = 1.0;
            for (size_t k = 0; k < len / 2; ++k, wn *= w) {
                // Both values are copied before either slot is overwritten, which lets the pass
                // work in place.
                const auto u = a[i + k], v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    // Real input mirrors its upper half, so 2048 points need just 1025 bins.
    std::vector<double> mag(window / 2 + 1);
    // A sine of amplitude A gives A * window / 4 at its bin (Hann).
    for (size_t i = 0; i < mag.size(); ++i) mag[i] = std::abs(a[i]) * 4.0 / static_cast<double>(window);
    return mag;
}

// Dark blue through violet, red and orange to pale yellow.
juce::Colour rampColour(double u) {
    static const juce::Colour stops[] = {juce::Colour(0xff000008), juce::Colour(0xff1b0c41), juce::Colour(0xff4a0c6b),
                                         juce::Colour(0xff781c6d), juce::Colour(0xffa52c60), juce::Colour(0xffcf4446),
                                         juce::Colour(0xffed6925), juce::Colour(0xfffb9b06), juce::Colour(0xfff7d13d),
                                         juce::Colour(0xfffcffa4)};
    constexpr int n = static_cast<int>(std::size(stops));
    const double p = std::clamp(u, 0.0, 1.0) * (n - 1);
    // Stops at the last pair so that i + 1 stays in the table: u = 1 gives p = 9, i = 8 and a full
    // blend to the last stop.
    const int i = std::min(n - 2, static_cast<int>(p));
    return stops[i].interpolatedWith(stops[i + 1], static_cast<float>(p - i));
}

double yToHz(int y) {
    // Takes the middle of the row, top row highest: row 0 is about 19.8 kHz and row 319 about 20.2
    // Hz.
    const double u = 1.0 - (y + 0.5) / kPlotHeight;
    return kLowHz * std::pow(kHighHz / kLowHz, u);
}

int hzToY(double hz) {
    // The inverse mapping; 1000 Hz gives u = 0.566 and y = 139. hz must be above zero.
    const double u = std::log(hz / kLowHz) / std::log(kHighHz / kLowHz);
    return static_cast<int>(std::lround((1.0 - u) * kPlotHeight));
}

void drawPanel(juce::Graphics& g, const SpectrogramPanel& panel, double seconds, int top) {
    const int frames = kPlotWidth;
    const size_t total = static_cast<size_t>(seconds * panel.rate);
    // The hop follows from the column count: 1 s at 44.1 kHz gives 49 samples. At least 1 keeps
    // very short spans moving.
    const size_t hop = std::max<size_t>(1, total / static_cast<size_t>(frames));
    juce::Image plot(juce::Image::RGB, kPlotWidth, kPlotHeight, false);
    for (int column = 0; column < frames; ++column) {
        // The frame centred on the column's time.
        const size_t centre = static_cast<size_t>(column) * hop;
        // The positions are unsigned, so the start is held at 0 instead of wrapping. With a hop of
        // 49, columns 0 to 20 show the same first frame.
        const size_t start = centre > kWindow / 2 ? centre - kWindow / 2 : 0;
        const std::vector<double> mag = frameSpectrum(panel.samples, start, kWindow);
        for (int y = 0; y < kPlotHeight; ++y) {
            const double bin = yToHz(y) * kWindow / panel.rate;
            // Rows above half the sample rate repeat the last bin rather than read past the end.
            const size_t b = std::min(mag.size() - 1, static_cast<size_t>(std::lround(bin)));
            // The small addend turns silence into -240 dB instead of minus infinity.
            const double db = 20.0 * std::log10(mag[b] + 1e-12);
            // -20 dB maps to 1, -65 dB to 0.5 and -110 dB to 0; levels outside are clamped by
            // rampColour.
            plot.setPixelAt(column, y, rampColour((db - (kSpectrogramTopDb - kSpectrogramRangeDb)) / kSpectrogramRangeDb));
        }
    }
    g.drawImageAt(plot, kLeft, top + kTop);
    g.setColour(juce::Colours::white);
    g.setFont(16.0f);
    g.drawText(panel.title, kLeft, top + 4, kPlotWidth, 22, juce::Justification::centredLeft);
    g.setFont(12.0f);
    for (double hz : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0}) {
        const int y = top + kTop + hzToY(hz);
        g.drawHorizontalLine(y, static_cast<float>(kLeft - 6), static_cast<float>(kLeft));
        const juce::String label = hz >= 1000.0 ? juce::String(hz / 1000.0) + " kHz" : juce::String(hz) + " Hz";
        g.drawText(label, 0, y - 8, kLeft - 8, 16, juce::Justification::centredRight);
    }
    for (int tenth = 0; tenth <= 10; ++tenth) {
        const double t = seconds * tenth / 10.0;
        const int x = kLeft + static_cast<int>(std::lround(t / seconds * (kPlotWidth - 1)));
        const int y = top + kTop + kPlotHeight;
        g.drawVerticalLine(x, static_cast<float>(y), static_cast<float>(y + 6));
        g.drawText(juce::String(t, 1) + " s", x - 30, y + 8, 60, 14, juce::Justification::centred);
    }
}

void drawLegend(juce::Graphics& g, int top, int height) {
    const int x = kLeft + kPlotWidth + 20;
    for (int y = 0; y < height; ++y) {
        g.setColour(rampColour(1.0 - static_cast<double>(y) / (height - 1)));
        g.drawHorizontalLine(top + y, static_cast<float>(x), static_cast<float>(x + 16));
    }
    g.setColour(juce::Colours::white);
    g.setFont(12.0f);
    for (int step = 0; step <= 5; ++step) {
        const double db = kSpectrogramTopDb - kSpectrogramRangeDb * step / 5.0;
        const int y = top + static_cast<int>(std::lround((height - 1) * step / 5.0));
        g.drawText(juce::String(static_cast<int>(db)) + " dB", x + 18, y - 7, 60, 14, juce::Justification::centredLeft);
    }
}

}  // namespace

double spectrogramLevelDb(const std::vector<float>& x, size_t frame, size_t hop, size_t window, double rate,
                          double hz) {
    // The frame starts at frame * hop, whereas drawPanel centres its frames on the column's time.
    const std::vector<double> mag = frameSpectrum(x, frame * hop, window);
    const size_t b = std::min(mag.size() - 1, static_cast<size_t>(std::lround(hz * window / rate)));
    return 20.0 * std::log10(mag[b] + 1e-12);
}

juce::Image drawSpectrograms(const std::vector<SpectrogramPanel>& panels, double seconds) {
    const int panelHeight = kTop + kPlotHeight + kBottom;
    // No panels still gives the height of one, so the image is never empty.
    const int height = std::max(1, static_cast<int>(panels.size())) * panelHeight;
    juce::Image image(juce::Image::RGB, kLeft + kPlotWidth + kRight, height, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xff101014));
    for (size_t i = 0; i < panels.size(); ++i) drawPanel(g, panels[i], seconds, static_cast<int>(i) * panelHeight);
    drawLegend(g, kTop, kPlotHeight);
    return image;
}

}  // namespace qndl
