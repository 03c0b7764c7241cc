#include "terminal/terminal_modes.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "terminal/termination.hpp"

namespace memora {

namespace {

// Takes the alternate screen and turns autowrap off, so a glyph in the last column never moves
// the cursor to the next row.
constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[?7l";
// Ends a synchronized update left open, resets attributes, turns autowrap on and shows the
// cursor, then leaves the alternate screen: the shell's screen comes back as it was.
constexpr char kResetScreen[] = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

constexpr int kFatalSignals[] = {SIGQUIT, SIGILL, SIGABRT, SIGFPE,
                                 SIGSEGV, SIGBUS, SIGTRAP, SIGSYS};
constexpr int kFatalSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// What the fatal-signal handler needs, set while the modes are active. The saved modes are only
// restored when there are any: with the keys from elsewhere, the input modes are never changed.
termios g_saved_modes;
volatile std::sig_atomic_t g_have_saved_modes = 0;
volatile std::sig_atomic_t g_modes_active = 0;
int g_input = -1;
int g_output = -1;
struct sigaction g_previous_fatal[kFatalSignalCount];

// The fatal-signal handler's write: the reset string, whatever the state of the program.
void write_all(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Only async-signal-safe calls: write, tcsetattr, raise.
void reset_on_fatal_signal(int signal_number) {
  if (g_modes_active) {
    write_all(g_output, kResetScreen, sizeof kResetScreen - 1);
    if (g_have_saved_modes) tcsetattr(g_input, TCSANOW, &g_saved_modes);
  }
  // SA_RESETHAND has put the default action back: the signal ends the process as it would have.
  std::raise(signal_number);
}

termios raw_modes(termios modes) {
  modes.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  modes.c_lflag |= ISIG;  // Ctrl-C, Ctrl-\ and Ctrl-Z keep their meaning
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

TerminalModes::TerminalModes(int input, int output) : input_(input), output_(output) {
  g_have_saved_modes = input_ >= 0 && tcgetattr(input_, &g_saved_modes) == 0;
  g_input = input_;
  g_output = output_;
  for (int i = 0; i < kFatalSignalCount; ++i) {
    struct sigaction action {};
    action.sa_handler = reset_on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(kFatalSignals[i], &action, &g_previous_fatal[i]);
  }
  enter();
}

TerminalModes::~TerminalModes() {
  leave();
  for (int i = 0; i < kFatalSignalCount; ++i) {
    sigaction(kFatalSignals[i], &g_previous_fatal[i], nullptr);
  }
}

void TerminalModes::enter() {
  // Applied again even when active: after an outside stop and continue the shell may have
  // changed the modes.
  if (g_have_saved_modes) {
    termios raw = raw_modes(g_saved_modes);
    tcsetattr(input_, TCSADRAIN, &raw);
  }
  write_unless_terminated(output_, kEnterScreen);
  active_ = true;
  g_modes_active = 1;
}

void TerminalModes::leave() {
  if (!active_) return;
  g_modes_active = 0;
  write_unless_terminated(output_, kResetScreen);
  // At once, not after the output has drained: a terminal that has stopped reading must not hold
  // the program on its way out. No output mode was changed, so nothing sent before is affected.
  if (g_have_saved_modes) tcsetattr(input_, TCSANOW, &g_saved_modes);
  active_ = false;
}

}  // namespace memora
