/*
 * Puts one handler in front of those already set for SIGTERM and SIGINT. It passes each signal on
 * to the saved one, unless a TDialogScope is alive.
 */
#include "platform/sdl/terminate.h"

#include <signal.h>
#include <unistd.h>

namespace zv::sdl {

namespace {
volatile sig_atomic_t DialogOpen = 0;
struct sigaction Previous[2];
constexpr int kSignals[2] = {SIGTERM, SIGINT};

void OnSignal(int sig) {
  // _exit may be called inside a signal handler, and runs no destructors or atexit functions. The
  // status follows the shell's convention: SIGTERM, 15, gives 143.
  if (DialogOpen) _exit(128 + sig);
  for (int i = 0; i < 2; ++i) {
    if (kSignals[i] != sig) continue;
    const struct sigaction& p = Previous[i];
    if (p.sa_flags & SA_SIGINFO) {
      if (p.sa_sigaction) p.sa_sigaction(sig, nullptr, nullptr);
    } else if (p.sa_handler == SIG_DFL) {
      _exit(128 + sig);
    } else if (p.sa_handler != SIG_IGN && p.sa_handler) {
      p.sa_handler(sig);
    }
  }
}
}  // namespace

void InstallTerminateHandler() {
  static bool installed = false;  // a second call would chain to itself
  if (installed) return;
  installed = true;
  for (int i = 0; i < 2; ++i) {
    struct sigaction a {};
    a.sa_handler = OnSignal;
    sigemptyset(&a.sa_mask);
    sigaction(kSignals[i], &a, &Previous[i]);
  }
}

TDialogScope::TDialogScope() { DialogOpen = 1; }
TDialogScope::~TDialogScope() { DialogOpen = 0; }

}  // namespace zv::sdl
