#pragma once

#include <csignal>
#include <string_view>

namespace memora {

// The signals that ask the program to end.
inline constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A signal that asks the program to end (SIGINT, SIGTERM, SIGHUP). Signal handlers only record it;
// the control loop sees it between steps and after every converted line, closes what is open and
// ends the program, and main then raises the signal again with its default action. SIGHUP, the
// terminal hanging up, ends the program as an ended keyboard does, with status 2.
void request_termination(int signal_number);
// The recorded signal, or 0.
int termination_requested();
// Installs handlers for SIGINT, SIGTERM and SIGHUP that record the signal as request_termination
// does and make a write_unless_terminated in progress non-blocking, and ignores SIGXFSZ and
// SIGPIPE so that a file size limit or a closed output shows up as a write failure.
void install_termination_handlers();

// Writes all of bytes to a descriptor that may block (standard output, standard error, the
// terminal), going on after a signal has interrupted it. Once termination is requested, before or
// during the write, it writes only what the descriptor takes without blocking and gives up on the
// rest, so that a reader who has stopped reading can never hold the program: a blocked write is
// interrupted by the signal, and the signal handler makes the descriptor non-blocking for the
// write in progress, so that none can block after it either. The descriptor's flags are as they
// were afterwards. False when not all of bytes was written.
bool write_unless_terminated(int descriptor, std::string_view bytes);

}  // namespace memora
