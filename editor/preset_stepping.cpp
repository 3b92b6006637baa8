// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_stepping.h"

#include "editor/preset_filter.h"
#include "editor/preset_loading.h"
#include "editor/ui_link.h"
#include "params/sync/all_user_params_record.h"
#include "presets/preset_order.h"
#include "presets/presets_manager.h"

#include <algorithm>

namespace qndl {

// Filters and sorts the library into a list, finds the entry a step leads to and loads it.
// loadNextPreset joins the parts: it builds a fresh list, copies the live preset's name and bank
// under the values lock, and loads after that lock is released. findSteppedEntry works on the list
// and the two strings alone, without touching the library or the record.
int32_t buildFilteredPresetList(const PresetFilter& filter, const PresetsManager& library,
                                std::vector<FilteredPresetEntry>& out, bool includeUnavailable) {
    int32_t hidden = 0;
    for (std::size_t i = 0; i < library.presets.size(); ++i) {
        Preset* preset = library.presets[i].get();
        if (!filter.matches(*preset)) {
            ++hidden;
            continue;
        }
        if (includeUnavailable || findInstrumentEntry(library.instruments, preset->values.instrument) != nullptr)
            out.push_back({preset->info.name, static_cast<int32_t>(i), preset});
    }
    const PresetLess less(&library.instruments, filter.sortKey);
    std::sort(out.begin(), out.end(),
              [&less](const FilteredPresetEntry& a, const FilteredPresetEntry& b) { return less(a.preset, b.preset); });
    return hidden;
}

int32_t findSteppedEntry(const std::vector<FilteredPresetEntry>& list, const std::string& liveName,
                         const std::string& liveBank, int32_t step) {
    const auto n = static_cast<int32_t>(list.size());
    if (n == 0) return -1;
    // n stands for "not found". The step then becomes 1, and next(n) runs past the end and wraps
    // to index 0, the first entry.
    int32_t k = n;
    for (int32_t i = 0; i < n; ++i) {
        const Preset& p = *list[static_cast<std::size_t>(i)].preset;
        if (p.info.name == liveName && p.info.bank == liveBank) {
            k = i;
            break;
        }
    }
    if (k == n) step = 1;
    // Maps any index past an end to the opposite end, which is enough because the walk moves one
    // entry at a time.
    const auto wrap = [n](int32_t g) { return g <= -1 ? n - 1 : (g >= n ? 0 : g); };
    const auto next = [&](int32_t g) { return wrap(step > 0 ? g + 1 : g - 1); };
    int32_t g = next(k);
    if (step == 1 || step == -1) return g;

    const auto instrument = [&list](int32_t i) -> const std::string& {
        return list[static_cast<std::size_t>(i)].preset->values.instrument.name;
    };
    while (instrument(g) == instrument(k) && g != k) g = next(g);
    // Walking backwards, the loop above stops at the last entry of the previous instrument, so
    // this part goes on to its first. With instruments P, P, Q, Q and the live preset at 3, the
    // loop stops at 1 and this block ends at 0.
    if (step == -2) {
        int32_t u = g;
        for (;;) {
            const int32_t before = wrap(u - 1);
            if (instrument(before) != instrument(u)) break;
            u = before;
            // Ends the walk after a full circle, when the whole list has one instrument; the
            // result is then the live entry itself.
            if (u == g) break;
        }
        g = u;
    }
    return g;
}

bool loadNextPreset(PresetLoader& loader, const PresetFilter& filter, int32_t step) {
    std::vector<FilteredPresetEntry> list;
    buildFilteredPresetList(filter, loader.library(), list, false);
    if (list.empty()) return false;
    std::string liveName;
    std::string liveBank;
    if (UIParamHub* hub = loader.link().hub(); hub != nullptr && hub->aup() != nullptr) {
        AupLock lock(*hub->aup(), aup_level::kValues);
        liveName = hub->aup()->presetInfo().name;
        liveBank = hub->aup()->presetInfo().bank;
    }
    // Can't be -1 here, because an empty list has already returned.
    const int32_t index = findSteppedEntry(list, liveName, liveBank, step);
    return loader.loadPreset(list[static_cast<std::size_t>(index)].preset, true);
}

}  // namespace qndl
