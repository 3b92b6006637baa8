// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/time_stamped.h"

#include <atomic>
#include <ostream>

namespace qndl {

namespace {
// Hands out change stamps from one process-wide counter, and instantiates the stamped value types
// that the model uses.
std::atomic<ModelStamp> gModelChangeCounter{0};
}

// Returns the count before the increment, so the first stamp is 0. Relaxed order keeps concurrent
// stamps distinct but does not publish the stamped data to other threads.
ModelStamp nextModelStamp() noexcept { return gModelChangeCounter.fetch_add(1, std::memory_order_relaxed); }

AbstractTimeStamped::~AbstractTimeStamped() = default;

std::ostream& AbstractTimeStamped::print(std::ostream& out) const { return out << "not writable!"; }

template class TimeStamped<float>;
template class TimeStamped<bool>;
template class TimeStamped<int>;
template class TimeStamped<unsigned>;
template class TimeStamped<std::vector<float>>;
template class TimeStamped<InterpolatedData>;
template class TimeStamped<InterpolatedSurfaceData>;
template class TimeStamped<ProfilData>;

}  // namespace qndl
