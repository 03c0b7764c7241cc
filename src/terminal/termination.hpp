#pragma once

namespace memora {

// A signal that asks the program to end (SIGINT, SIGTERM, SIGHUP). Signal handlers only record it;
// the control loop sees it between steps and after every converted line, closes what is open and
// ends the program, and main then raises the signal again with its default action. SIGHUP, the
// terminal hanging up, ends the program as an ended keyboard does, with status 2.
void request_termination(int signal_number);
// The recorded signal, or 0.
int termination_requested();
// Installs handlers that call request_termination for SIGINT, SIGTERM and SIGHUP, and ignores
// SIGXFSZ and SIGPIPE so that a file size limit or a closed output shows up as a write failure.
void install_termination_handlers();

}  // namespace memora
