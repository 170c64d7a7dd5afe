// SPDX-License-Identifier: Apache-2.0
// The Linux half of the mapping: its views (mmap), and the guard against a
// file shortened under them (SIGBUS).
#include "platform/file_map.h"
#include "platform/file_map_host.h"
#include "platform/sequential_reader.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace dos {
namespace {

struct sigaction previous_bus;
bool handler_installed = false;

// What a lookup reads of USER.LST below this is read in 64 KB blocks, which
// cost less than a mapping there (docs/performance.md has the figures).
constexpr std::uint64_t kMapFrom = 8u << 20;
bool map_small = false;  // Mapping::always: every regular file is mapped

std::uintptr_t page_size() {
  static const std::uintptr_t size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

// A touch beyond the end of a shortened file: zero pages from the touched
// page to the end of the mapping, so the copy finishes, and the mark.  A
// SIGBUS anywhere else is not ours: the previous action is put back and
// the fault, repeated on return, takes its course.
void on_sigbus(int sig, siginfo_t* info, void* context) {
  auto* const at = static_cast<unsigned char*>(info->si_addr);
  unsigned char* const base = detail::guarded_base;
  const std::size_t size = detail::guarded_size;
  if (base != nullptr && at >= base && at < base + size) {
    auto* const page = reinterpret_cast<unsigned char*>(reinterpret_cast<std::uintptr_t>(at) & ~(page_size() - 1));
    const std::size_t rest = static_cast<std::size_t>(base + size - page);
    if (::mmap(page, rest, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      detail::map_cut = 1;
      return;
    }
  }
  ::sigaction(sig, &previous_bus, nullptr);
  (void)context;
}

}  // namespace

Status guard_mappings(Mapping use) {
  map_small = use == Mapping::always;
  if (handler_installed) return {};
  struct sigaction sa = {};
  sa.sa_sigaction = on_sigbus;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  if (::sigaction(SIGBUS, &sa, &previous_bus) != 0) return last_error();
  handler_installed = true;
  return {};
}

Status map_file(FileMap& m, int fd, std::uint64_t limit) {
  m = FileMap{};
  m.fd = fd;
  m.limit = limit;
  struct stat st;
  if (::fstat(fd, &st) != 0) return last_error();
  if (!S_ISREG(st.st_mode) || !handler_installed) return Status(ENODEV);
  const std::uint64_t reach = std::min<std::uint64_t>(st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0, limit);
  if (!map_small && reach < kMapFrom) return Status(ENODEV);  // blocks are the cheaper
  return detail::map_first(m, st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0);
}


namespace detail {

Result<const unsigned char*> map_view(int fd, std::uint64_t size) {
  void* p = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return last_error();
  return static_cast<const unsigned char*>(p);
}

void unmap_view(const unsigned char* base, std::uint64_t size) {
  ::munmap(const_cast<unsigned char*>(base), static_cast<std::size_t>(size));
}

Result<std::uint64_t> size_of(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return last_error();
  return st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : std::uint64_t{0};
}

void give_back(const unsigned char* base, std::uint64_t from, std::uint64_t to) {
  if (::madvise(const_cast<unsigned char*>(base) + from, static_cast<std::size_t>(to - from), MADV_DONTNEED) != 0) {
    // Refused: they stay until the mapping ends, more memory held and the same bytes read.
  }
}

}  // namespace detail

}  // namespace dos
