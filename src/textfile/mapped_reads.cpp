#include "textfile/mapped_reads.hpp"

#include <setjmp.h>
#include <signal.h>

namespace memora {

namespace {

// The reading under way on a thread: one at a time on each, whichever thread reads. A fault is
// taken on the thread that made it, so the handler finds that thread's reading.
struct GuardedReading {
  const char* begin = nullptr;
  const char* end = nullptr;
  sigjmp_buf resume;
};

thread_local GuardedReading* volatile current = nullptr;
struct sigaction earlier_action {};

void on_bus_error(int signal, siginfo_t* info, void* context) {
  GuardedReading* reading = current;
  const auto* address = static_cast<const char*>(info->si_addr);
  if (reading != nullptr && address >= reading->begin && address < reading->end) {
    current = nullptr;
    siglongjmp(reading->resume, 1);
  }
  // Not a reading of ours: the fault takes its course as without this handler.
  if ((earlier_action.sa_flags & SA_SIGINFO) != 0 && earlier_action.sa_sigaction != nullptr) {
    earlier_action.sa_sigaction(signal, info, context);
    return;
  }
  ::sigaction(SIGBUS, &earlier_action, nullptr);
}

// Once for the program, by whichever thread reads first.
void install_handler() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &earlier_action);
    return true;
  }();
  static_cast<void>(installed);
}

}  // namespace

bool read_mapped_bytes_raw(std::string_view mapped, void (*read)(void*), void* context) {
  install_handler();
  GuardedReading reading;
  reading.begin = mapped.data();
  reading.end = mapped.data() + mapped.size();
  if (sigsetjmp(reading.resume, 1) != 0) return false;
  current = &reading;
  try {
    read(context);
  } catch (...) {
    current = nullptr;
    throw;
  }
  current = nullptr;
  return true;
}

}  // namespace memora
