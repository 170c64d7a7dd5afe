// SPDX-License-Identifier: Apache-2.0
// How every operation that can fail says so, across the whole tree.
//
// A failure is a Status: the errno value of the system call that failed,
// and, where the caller's message needs it, the step that failed ("cannot
// write the new file").  An operation that yields a value returns a
// Result<T>, which holds either the value or the Status of the failure.
// Nothing else carries a failure: no sentinel values, no errno read later.
// A byte stream (dos::File) is the one place where a failure waits to be
// asked for, as C's ferror does, since a result for every byte would be
// noise: it keeps its first failure as its status().
#pragma once

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace dos {

class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  explicit Status(int code, const char* step = nullptr) : code_(code == 0 ? -1 : code), step_(step) {}
  // A failure that the host numbers in its own way besides (a Windows
  // error with no errno value of its own): `code` for the callers' tests,
  // and the host's words for it in reason().
  Status(int code, unsigned long host_code, const char* step) : Status(code, step) { host_ = host_code; }

  bool ok() const { return code_ == 0; }
  explicit operator bool() const { return ok(); }
  int code() const { return code_; }  // the errno value, 0 on success
  const char* step() const { return step_; }

  // The system's words for the failure, after the step when there is one:
  // "cannot write the new file: No space left on device".
  std::string reason() const {
    const std::string words = host_ != 0 ? host_words(host_) : code_ > 0 ? std::strerror(code_) : "failed";
    return step_ != nullptr ? std::string(step_) + ": " + words : words;
  }

 private:
  // The host's own words for its error number `host_code`.
  static std::string host_words(unsigned long host_code);

  int code_ = 0;
  unsigned long host_ = 0;  // the host's own number, where it has no errno value
  const char* step_ = nullptr;
};

// The Status of the system call that has just failed.
Status last_error(const char* step = nullptr);

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value is a success
  // NOLINTNEXTLINE: so is a failure a result.  A success here would make a
  // result that holds neither a value nor a failure: a mistake of the
  // caller's, which ends the program at once, in every build.
  Result(Status failure) : status_(failure) {
    if (failure.ok()) std::abort();
  }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Status& status() const { return status_; }

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace dos
