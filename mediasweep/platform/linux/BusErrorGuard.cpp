#include "platform/linux/BusErrorGuard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/Failure.h"

namespace mediasweep {

namespace {

// The ranges the bus error handler may mend. Like a handler's flag, this has to be reachable
// from the handler, so it cannot live in an object that main owns.
struct GuardedRange {
  std::atomic<uintptr_t> begin{0};  // 0: the slot is free
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> damaged{false};
};
constexpr size_t kSlots = 16;
GuardedRange gRanges[kSlots];
std::atomic<uintptr_t> gPageSize{0};
static_assert(std::atomic<uintptr_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

void OnBusError(int, siginfo_t* info, void*) {
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  const uintptr_t pageSize = gPageSize.load();
  for (GuardedRange& range : gRanges) {
    const uintptr_t begin = range.begin.load();
    const uintptr_t end = range.end.load();
    if (begin == 0 || at < begin || at >= end) continue;
    const uintptr_t page = at & ~(pageSize - 1);
    if (mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      range.damaged.store(true);
      return;  // the read is tried again and finds zeros
    }
    break;
  }
  // Not ours, or not mendable: the fault recurs with the default action.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGBUS, &fallback, nullptr);
}

void InstallHandlerOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    gPageSize.store(static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);
  });
}

}  // namespace

BusErrorGuard::BusErrorGuard(const void* begin, size_t length) {
  InstallHandlerOnce();
  const auto first = reinterpret_cast<uintptr_t>(begin);
  const uintptr_t pageSize = gPageSize.load();
  const uintptr_t end = (first + length + pageSize - 1) & ~(pageSize - 1);
  for (slot_ = 0; slot_ < kSlots; ++slot_) {
    GuardedRange& range = gRanges[slot_];
    uintptr_t free = 0;
    // Claimed with a begin no address can match, then opened once its end is set.
    if (!range.begin.compare_exchange_strong(free, UINTPTR_MAX)) continue;
    range.damaged.store(false);
    range.end.store(end);
    range.begin.store(first);
    return;
  }
  throw Failure("too many files mapped at once");
}

BusErrorGuard::~BusErrorGuard() {
  gRanges[slot_].end.store(0);
  gRanges[slot_].begin.store(0);
}

bool BusErrorGuard::Damaged() const { return gRanges[slot_].damaged.load(); }

}  // namespace mediasweep
