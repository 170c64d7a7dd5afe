// SPDX-License-Identifier: Apache-2.0
// The one owner of a Linux descriptor in the platform layer (Linux only).
#pragma once

#include <utility>

#include "platform/status.h"

namespace dos::posix {

// The one owner of a descriptor: it closes with its owner, whatever path
// the code takes, unless release() has handed it on.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      drop();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { drop(); }

  int get() const { return fd_; }
  // Hands the descriptor on: it no longer closes with this owner.
  int release() { return std::exchange(fd_, -1); }
  // Closes it now, where the failure may be the last word on a write.
  Status close();

 private:
  // Closes it on a path that already has its failure to tell.
  void drop();
  int fd_ = -1;
};

}  // namespace dos::posix
