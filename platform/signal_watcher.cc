/*
 * BlockTerminationSignals blocks the termination signals in the calling thread, and a thread
 * launched by Start reads them from a signalfd. State owns the callback, both descriptors and the
 * thread, so the watcher object is only a handle to it. Run polls the stop eventfd ahead of the
 * signalfd, so a stop request wins over pending signals, and Stop writes to that eventfd and
 * joins.
 */
#include "platform/signal_watcher.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/unique_fd.h"

namespace codalith {
namespace {

// One set serves both the blocking and the signalfd; they must list the same signals.
sigset_t TerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

bool BlockTerminationSignals(std::string* error) {
  const sigset_t set = TerminationSignals();
  // pthread_sigmask returns its error number instead of setting errno.
  if (int err = pthread_sigmask(SIG_BLOCK, &set, nullptr); err != 0) {
    if (error) *error = std::string("Cannot block the termination signals: ") + strerror(err);
    return false;
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // Ignoring through sigaction applies to the whole process, not only this thread.
  if (sigaction(SIGPIPE, &ignore, nullptr) != 0) {
    if (error) *error = std::string("Cannot ignore SIGPIPE: ") + strerror(errno);
    return false;
  }
  return true;
}

struct SignalWatcher::State {
  std::function<void(int)> onSignal;
  UniqueFd signalFd;
  UniqueFd stopFd;
  std::thread thread;
  bool stopped = false;

  void Run() {
    pollfd fds[2] = {{stopFd.get(), POLLIN, 0}, {signalFd.get(), POLLIN, 0}};
    for (;;) {
      // EINTR, EAGAIN and ENOMEM retry the poll; any other error ends the thread silently, and
      // onSignal then never runs again.
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == ENOMEM) continue;
        return;
      }
      // The stop descriptor is checked first, so the thread ends even while signals wait to be
      // read.
      if (fds[0].revents != 0) return;
      if (fds[1].revents == 0) continue;
      signalfd_siginfo info;
      // The signalfd is non-blocking: EAGAIN or EINTR goes back to poll, and a read of any other
      // size is dropped.
      const ssize_t n = read(signalFd.get(), &info, sizeof info);
      if (n == static_cast<ssize_t>(sizeof info)) {
        if (onSignal) onSignal(static_cast<int>(info.ssi_signo));
      } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
        return;
      }
    }
  }
};

SignalWatcher::SignalWatcher(std::unique_ptr<State> state) : state_(std::move(state)) {}

SignalWatcher::~SignalWatcher() {
  Stop();
}

std::unique_ptr<SignalWatcher> SignalWatcher::Start(std::function<void(int signo)> onSignal,
                                                    std::string* error) {
  auto fail = [error](const char* what, int err) {
    if (error) *error = std::string(what) + strerror(err);
    return nullptr;
  };
  auto state = std::make_unique<State>();
  state->onSignal = std::move(onSignal);
  const sigset_t set = TerminationSignals();
  state->signalFd = UniqueFd(signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
  if (!state->signalFd.valid()) return fail("Cannot watch the termination signals: ", errno);
  state->stopFd = UniqueFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!state->stopFd.valid())
    return fail("Cannot create the signal watcher's stop descriptor: ", errno);
  // The thread keeps a raw pointer: State outlives it because the destructor's Stop joins the
  // thread before state_ is destroyed.
  State* raw = state.get();
  try {
    state->thread = std::thread([raw] { raw->Run(); });
  } catch (const std::system_error& e) {
    // On failure the unstarted state is destroyed here, closing both descriptors.
    return fail("Cannot start the signal watcher thread: ", e.code().value());
  }
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<SignalWatcher>(new SignalWatcher(std::move(state)));
}

void SignalWatcher::Stop() {
  State& s = *state_;
  // The flag makes a second Stop, such as the destructor's after an explicit one, do nothing.
  if (s.stopped) return;
  s.stopped = true;
  const uint64_t one = 1;
  // The eventfd write is retried when interrupted, so the thread is sure to wake before the join.
  while (write(s.stopFd.get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
  if (s.thread.joinable()) s.thread.join();
}

}  // namespace codalith
