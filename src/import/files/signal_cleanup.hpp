#pragma once

namespace memora::import {

// The temporary file that a signal must not leave behind: while one is named here, SIGINT,
// SIGTERM, SIGHUP, SIGQUIT and SIGPIPE remove it before the process ends by the signal as it
// would have without a handler. One file at a time; the path is copied.
void remove_on_signal(const char* path);
// The temporary file is renamed or removed: a signal leaves nothing to clean.
void forget_on_signal();
// Installs the handlers; main calls it once.
void install_signal_cleanup();

}  // namespace memora::import
