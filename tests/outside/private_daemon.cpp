// SPDX-License-Identifier: Apache-2.0
#include "tests/outside/private_daemon.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test {

const char* const kServerPath = "/usr/sbin:/usr/bin:/sbin:/bin";

std::string server_program(const std::string& name) {
  const std::string list = kServerPath;
  for (std::size_t at = 0; at <= list.size();) {
    std::size_t end = list.find(':', at);
    if (end == std::string::npos) end = list.size();
    const std::string path = list.substr(at, end - at) + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
    at = end + 1;
  }
  return {};
}

Outcome run_server_program(const std::string& name, std::vector<std::string> args, int deadline_ms) {
  Child c;
  c.args = std::move(args);
  c.env = {std::string("PATH=") + kServerPath};
  c.deadline_ms = deadline_ms;
  return run_program(server_program(name), c);
}

bool process_running(int pid) {
  if (pid <= 1 || ::kill(pid, 0) != 0) return false;
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(f, stat)) return false;
  const std::size_t after_name = stat.rfind(')');
  return after_name == std::string::npos || stat.compare(after_name, 3, ") Z") != 0;
}

bool wait_until_ended(int pid, int deadline_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  while (process_running(pid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!process_running(pid)) return true;
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  return false;
}

}  // namespace test
