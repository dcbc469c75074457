#pragma once
// An owned file descriptor: closed when its owner goes, moved but never copied.
//
// A descriptor opened through the FileSystem (file_io.h) is closed through the program-wide
// FileSystem too, so that a test's FaultyFileSystem sees every close of what it opened.
// Sockets, event and signal descriptors are closed with close(2) directly.

#include <utility>

namespace codalith {

class UniqueFd {
 public:
  enum class CloseBy { System, FileSystem };

  UniqueFd() = default;
  explicit UniqueFd(int fd, CloseBy by = CloseBy::System) : fd_(fd), by_(by) {}
  ~UniqueFd() { Close(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()), by_(other.by_) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Close();
      by_ = other.by_;
      fd_ = other.Release();
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(fd_, -1); }
  // Closes now: 0, or -errno when the close reported an error (the descriptor is gone either
  // way). Nothing to close is 0.
  int Close();

 private:
  int fd_ = -1;
  CloseBy by_ = CloseBy::System;
};

}  // namespace codalith
