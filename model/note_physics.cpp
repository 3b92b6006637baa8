// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/note_physics.h"

#include "bas/notices.h"
#include "synth/sample_set.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace qndl {
namespace {

constexpr float kPi = 3.14159265f;

}  // namespace

float velocityGain(float v, float dynamicsDb, float dynamicsRatio, int exponentialLaw,
                   const InterpolatedData& velocityCurve) noexcept {
    float g;
    if (exponentialLaw != 0) {
        g = std::exp(dynamicsDb * 0.115f / (1.0f - 1.0f / dynamicsRatio) * (v - 1.0f));
    } else {
        const float curveDb = velocityCurve.isScalarCurve() ? velocityCurve.evaluate(v, kCurveHoldEnds) : 0.0f;
        g = 0.5f * std::pow(1.3333334f * v, 0.05f * dynamicsDb / std::log10(dynamicsRatio)) *
            std::pow(10.0f, 0.05f * curveDb);
    }
    // Both laws stay at or below unity; a ratio or curve that would push a
    // velocity above it is held there.
    return std::isnan(g) ? 0.0f : std::min(g, 1.0f);
}

float equalizerSlope(float f0, const InterpolatedData& equalizer) {
    if (f0 == 0.0f || !equalizer.isScalarCurve()) return 0.0f;
    const float top = std::max(7000.0f, 2.0f * f0 + 1.0f);
    float n = 0.0f, sx = 0.0f, sy = 0.0f, sxx = 0.0f, sxy = 0.0f;
    for (int k = 1;; ++k) {
        const float x = static_cast<float>(k) * f0;
        if (!(x <= top)) break;
        const float y = equalizer.evaluate(x, kCurveHoldEnds);
        n += 1.0f;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const float denominator = n * sxx - sx * sx;
    QNDL_SPEC_ASSERT("frrbmp", 1329, std::fabs(denominator) > 1e-8f);
    const float slope = (n * sxy - sx * sy) / denominator;
    return slope > 0.0f ? 0.5f * slope : slope;
}

AttackBracket bracketAttackRecordings(const AttackRecordings& recordings, float pitch) {
    AttackBracket b;
    if (recordings.empty()) return b;
    const size_t last = recordings.size() - 1;
    size_t low = 0, high = 0;
    if (pitch >= static_cast<float>(recordings[last].first)) {
        low = high = last;
    } else if (pitch > static_cast<float>(recordings[0].first)) {
        while (static_cast<float>(recordings[high].first) < pitch) ++high;
        low = high - 1;
    }
    float w = 1.0f;
    const int lowKey = recordings[low].first, highKey = recordings[high].first;
    if (low != high && highKey != lowKey) {
        const float t = std::trunc(pitch - static_cast<float>(lowKey));
        w = 1.0f - t / static_cast<float>(highKey - lowKey);
    }
    b.samples[0] = recordings[low].second;
    b.weights[0] = w;
    if (w != 1.0f) {
        b.samples[1] = recordings[high].second;
        b.weights[1] = 1.0f - w;
        const int lowFrames = b.samples[0] ? b.samples[0]->frames : 0;
        const int highFrames = b.samples[1] ? b.samples[1]->frames : 0;
        if (highFrames > lowFrames) {
            std::swap(b.samples[0], b.samples[1]);
            std::swap(b.weights[0], b.weights[1]);
        }
    }
    return b;
}

void shapeSpectrum(std::vector<float>& s, const SpectrumShape& shape) {
    const float f0 = shape.frequency;
    const size_t n = s.size();
    const auto curve = [](const InterpolatedData* c, float x) {
        return c != nullptr && c->isScalarCurve() ? c->evaluate(x, kCurveHoldEnds) : 0.0f;
    };
    for (size_t i = 0; i < n; ++i) {
        const float k = static_cast<float>(i + 1);
        const float x = std::log(k * f0 * std::sqrt(1.0f + shape.inharmonicity * k * k));
        const float db = curve(shape.logEqualizer, x) + curve(shape.lidCurve, x) * (1.0f - shape.lidPosition);
        s[i] *= std::pow(10.0f, 0.05f * db);
    }
    if (shape.noteProfile != nullptr) {
        const size_t m = std::min(n, shape.noteProfile->size());
        for (size_t i = 0; i < m; ++i) s[i] *= std::pow(10.0f, 0.05f * (*shape.noteProfile)[i]);
    }
    if (shape.character == 1.0f || f0 == 0.0f) return;
    const float envelope = std::log(shape.envelopeLevel);
    for (size_t i = 0; i < n; ++i) {
        const float k = static_cast<float>(i + 1);
        const float fk = k * f0 * std::sqrt(1.0f + shape.inharmonicityTable * k * k);
        const float h = (fk - shape.characterCentre) / shape.characterBandwidth;
        const float w = std::exp(-std::min(h * h, 100.0f));
        const float g = envelope - shape.envelopeSlope * fk / f0;
        s[i] = std::exp(g + (std::log(s[i]) - g) * (1.0f + w * (shape.character - 1.0f)));
    }
}

void applyPickupPair(std::vector<float>& s, float f0, float a, float b, float c, float d, float e, float f) {
    if (e < 0.001f) f = std::max(f, 0.001f);
    const float m = 0.001f + std::fabs(e - f) * c * 0.5f;
    const float t = std::fabs(e) - std::fabs(f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float k = static_cast<float>(i + 1);
        const float p = std::sin(kPi * a * k);
        const float q = std::sin(kPi * b * k);
        float r = p + q;
        if (std::fabs(r) < m) r = m;
        s[i] *= std::fabs((p * e + q * f) / r) * std::pow(10.0f, 5e-6f * k * t * f0 * d);
    }
}

float instrumentCurveAt(const InterpolatedData& curve, float x, float neutral, const char* role) {
    if (curve.isScalarCurve()) {
        const float v = curve.evaluate(x, kCurveHoldEnds);
        if (std::isfinite(v)) return v;
    }
    // Report each bad curve once per role, not once per note.
    static std::mutex mutex;
    static std::map<std::string, InterpolatedData> reported;
    bool report = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = reported.find(role);
        if (it == reported.end() || it->second != curve || it->second.dimension != curve.dimension) {
            reported[role] = curve;
            report = true;
        }
    }
    if (report)
        warningNotice("The instrument's %s curve cannot be evaluated (dimension %d, %zu values); its neutral value "
                      "%g is used.",
                      role, static_cast<int>(curve.dimension), curve.values.size(), static_cast<double>(neutral));
    return neutral;
}

}  // namespace qndl
