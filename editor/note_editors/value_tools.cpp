// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/note_editors/value_tools.h"

#include "params/records/tausworthe.h"

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

// The randomiser's generators start one step into the first and third
// components' sequences.
void advanceFirstAndThird(TauswortheState& s) {
    // Each line reads and writes only its own component, so their order does not matter and s2
    // keeps the value that seeding gave it.
    s.s1 = ((s.s1 & 0xFFFFFFFEu) << 12) ^ (((s.s1 << 13) ^ s.s1) >> 19);
    s.s3 = ((s.s3 & 0xFFFFFFF0u) << 17) ^ (((s.s3 << 3) ^ s.s3) >> 11);
}

}  // namespace

void smoothValues(std::vector<float>& values, float amount) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    const int n = static_cast<int>(values.size());
    // For 128 values, amount 0.3 gives 0.7 x 0.49 + 0.3 x 128 = 38.743, so the radius below is 39.
    const auto width = static_cast<float>((1.0 - amount) * 0.49 + static_cast<double>(amount) * n);
    // Chosen so that the kernel has dropped to 0.001 at a distance of width, which makes cutting
    // it off at the radius hardly noticeable. An empty row at amount 1 has width 0, but the return
    // below comes before u is used.
    const double u = std::fabs(std::log(0.001) / (static_cast<double>(width) * width));
    const int radius = static_cast<int>(std::lround(width));
    // Amount 0 ends here, as 0.49 rounds to a radius of 0.
    if (radius <= 0 || n < 2) return;
    std::vector<double> kernel(static_cast<size_t>(2 * radius + 1));
    for (int k = 0; k <= 2 * radius; ++k) kernel[static_cast<size_t>(k)] = std::exp(-u * (k - radius) * (k - radius));
    // The results go to a second row because later sums still need the unsmoothed neighbours.
    std::vector<float> out(values.size());
    for (int i = 0; i < n; ++i) {
        double sum = 0.0, weights = 0.0;
        for (int j = std::max(0, i - radius); j <= std::min(n - 1, i + radius); ++j) {
            const double w = kernel[static_cast<size_t>(j - i + radius)];
            sum += w * values[static_cast<size_t>(j)];
            weights += w;
        }
        // Dividing by the weights really used keeps a constant row constant up to its ends. The
        // centre tap weighs 1, so the divisor is at least 1.
        out[static_cast<size_t>(i)] = static_cast<float>(sum / weights);
    }
    values.swap(out);
}

ParamRef barValueKey(const NoteEditParam& pair) {
    return pair.mainRef.isEmpty() ? pair.curveRef.withChild(4096).withChild(93) : pair.mainRef;
}

namespace {

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

bool parseValueList(std::string_view text, bool bracketsRequired, const ParamRef& key, std::vector<double>& out) {
    out.clear();
    text = trimmed(text);
    // In "Name = [1, 2]" the brackets are at 7 and 12, which leaves the four characters "1, 2".
    const size_t open = text.find('['), close = text.rfind(']');
    const bool bracketed = open != std::string_view::npos && close != std::string_view::npos && open < close;
    if (bracketed) text = text.substr(open + 1, close - open - 1);
    else if (bracketsRequired) return false;
    text = trimmed(text);
    // A comma at the very end adds no item, since nothing is left after it. An empty item
    // elsewhere, as in "1,,2", goes to textToValue, which decides.
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = trimmed(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : trimmed(text.substr(comma + 1));
        double value = 0.0;
        if (!key.textToValue(item, &value)) {
            out.clear();
            return false;
        }
        out.push_back(value);
    }
    return true;
}

int findNearestIndex(const std::vector<float>& values, float x) {
    int best = -1;
    float bestDistance = 0.0f;
    for (size_t i = 0; i < values.size(); ++i) {
        const float distance = std::fabs(values[i] - x);
        // The first value is taken whatever its distance, so bestDistance needs no large start
        // value.
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

void randomizeValues(std::vector<int>& seeds, std::vector<float>& values, float amount, const RandomDraw& draw) {
    if (amount < 0.01f) return;
    const float half = std::clamp(amount * 0.5f, 0.0f, 1.0f);
    // Amount 0.5 gives 0.25 x 400 + 1 = 101 seeds. From amount 2 on the count stays at 401.
    const auto wanted = static_cast<size_t>(half * 400.0f) + 1;
    bool grew = false;
    // New seeds go at the end and the old ones keep their values, so a growing drag adds to the
    // pattern already there.
    while (seeds.size() < wanted) {
        seeds.push_back(draw());
        grew = true;
    }
    seeds.resize(wanted);
    if (!grew) {
        for (int repeat = 0; repeat < 2; ++repeat) {
            // The pool holds at least one seed here, so the remainder is defined. Both rounds may
            // pick the same index, and then only one seed changes.
            const size_t index = static_cast<size_t>(draw()) % seeds.size();
            seeds[index] = draw();
        }
    }
    const float scale = std::sqrt(amount * 100.0f + 1.0f);
    for (const int seed : seeds) {
        TauswortheState state;
        // Seeding afresh at each call makes a seed repeat its offsets for the same row. The
        // offsets are added to what is passed in, so a drag has to start from the saved values
        // each time or they pile up.
        state.seed(static_cast<uint32_t>(seed));
        advanceFirstAndThird(state);
        for (float& value : values) {
            const uint32_t r = tauswortheNext(state);
            value += static_cast<float>((static_cast<double>(r) / 4294967296.0) - 0.5) * 0.01f * scale;
        }
    }
}

}  // namespace qndl
