// SPDX-License-Identifier: Apache-2.0
#include "tests/windows/win_child.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace wintest {
namespace {

// `arg` in double quotes as the C runtime reads them back: a quote in it
// and the backslashes before a quote (its own, or the closing one) doubled
// or escaped, so that "C:\DATA\" stays C:\DATA\.
std::string quoted(const std::string& arg) {
  std::string q = "\"";
  // Backslashes are held back until the next character shows whether they stand before a quote.
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // A quote needs twice the backslashes before it and one more for itself: one backslash and a
    // quote become three backslashes and a quote. Before other characters they go out as they
    // came.
    q.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    q += c;
  }
  return q.append(2 * backslashes, '\\') + "\"";
}

std::string command_line(const std::string& exe, const std::vector<std::string>& args) {
  std::string line = quoted(exe);
  for (const std::string& a : args) line += " " + quoted(a);
  return line;
}

// This process's environment with `additions` put in; a block of
// NAME=value strings ended by an empty one.
std::string environment(const std::vector<std::string>& additions) {
  std::map<std::string, std::string> vars;
  if (char* block = ::GetEnvironmentStringsA()) {
    for (const char* p = block; *p != '\0'; p += std::strlen(p) + 1) {
      const std::string v = p;
      // The search starts at 1 because Windows keeps entries such as "=C:=C:\DIR", whose name
      // itself begins with '='.
      const std::size_t eq = v.find('=', 1);
      if (eq != std::string::npos) vars[v.substr(0, eq)] = v;
    }
    ::FreeEnvironmentStringsA(block);
  }
  // An addition replaces the whole entry of the same name, so it must be a full NAME=value string.
  for (const std::string& a : additions) vars[a.substr(0, a.find('='))] = a;
  std::string env;
  for (const auto& [name, v] : vars) (env += v) += '\0';
  env += '\0';
  return env;
}

// Named from the child's side: it reads in_read and writes out_write, while the test keeps
// in_write and out_read.
struct Pipes {
  HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
};

bool make_pipes(Pipes& p) {
  // All four ends start out inheritable, and the two kept here then lose that. A child with its
  // own copy of in_write would never see its standard input end.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  if (!::CreatePipe(&p.in_read, &p.in_write, &inherit, 0) || !::CreatePipe(&p.out_read, &p.out_write, &inherit, 0))
    return false;
  // Our ends stay ours.
  ::SetHandleInformation(p.in_write, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(p.out_read, HANDLE_FLAG_INHERIT, 0);
  return true;
}

// Starts the child and closes the test's copies of the child's two pipe ends, started or not. Were
// out_write still open here, reading out_read would never come to an end after the child exits.
// The caller then owns in_write, out_read and both handles in pi.
bool start(const std::string& exe, const Run& r, Pipes& p, PROCESS_INFORMATION& pi) {
  if (!make_pipes(p)) return false;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = p.in_read;
  si.hStdOutput = p.out_write;
  si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  std::string line = command_line(exe, r.args);
  std::string env = environment(r.env);
  const BOOL ok = ::CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, env.data(),
                                   r.cwd.empty() ? nullptr : r.cwd.c_str(), &si, &pi);
  ::CloseHandle(p.in_read);
  ::CloseHandle(p.out_write);
  return ok != 0;
}

}  // namespace

// Sends the input, closes it so that the child sees its end, reads the output until the pipe
// breaks, and only then waits. Waiting first could hang: a child blocked on a full output pipe
// never exits. When the start fails, the result is an empty output with status 0, so only the
// added failure tells.
Ran run(const std::string& exe, const Run& r) {
  Ran ran;
  Pipes p;
  PROCESS_INFORMATION pi = {};
  if (!start(exe, r, p, pi)) {
    ADD_FAILURE() << "cannot start " << exe << ": error " << ::GetLastError();
    return ran;
  }
  DWORD n;
  if (!r.input.empty()) ::WriteFile(p.in_write, r.input.data(), static_cast<DWORD>(r.input.size()), &n, nullptr);
  ::CloseHandle(p.in_write);
  char buf[4096];
  while (::ReadFile(p.out_read, buf, sizeof buf, &n, nullptr) && n > 0) ran.out.append(buf, n);
  ::CloseHandle(p.out_read);
  if (::WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) {
    ::TerminateProcess(pi.hProcess, 1);
    ADD_FAILURE() << exe << " did not end within 60 s";
  }
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ran.status = code;
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  return ran;
}

// Returns only after the child has sent its line or ended, so a test can count on the file being
// held once holding() is true. If the start fails, to_child_ stays null and let_go() has nothing
// to do.
Holder::Holder(const std::vector<std::string>& args) {
  Pipes p;
  if (!start(HOLDER_BINARY, Run{{}, args, {}, {}}, p, pi_)) {
    ADD_FAILURE() << "cannot start the holder: error " << ::GetLastError();
    return;
  }
  to_child_ = p.in_write;
  from_child_ = p.out_read;
  // Its one line: "holding", or what it could not do.
  std::string said;
  char c;
  DWORD n;
  // Reading byte by byte stops right at the line's end. A child that dies early breaks the pipe,
  // and what it said so far is compared: "holding\r\n" passes, an empty or cut line does not.
  while (::ReadFile(from_child_, &c, 1, &n, nullptr) && n == 1 && c != '\n')
    if (c != '\r') said += c;  // its C runtime writes a text line
  holding_ = said == "holding";
  if (!holding_) ADD_FAILURE() << "the holder says: " << said;
}

// A null to_child_ marks the holder as already let go, so a test may call this and the destructor
// may call it again.
void Holder::let_go() {
  if (to_child_ == nullptr) return;
  ::CloseHandle(to_child_);  // its standard input ends: it lets go and ends
  to_child_ = nullptr;
  // Waiting for the exit, not just asking for it, means that the child's files and locks are no
  // longer held by a running process when the test goes on.
  if (::WaitForSingleObject(pi_.hProcess, 30000) != WAIT_OBJECT_0) {
    ::TerminateProcess(pi_.hProcess, 1);
    ADD_FAILURE() << "the holder did not end";
  }
  ::CloseHandle(from_child_);
  ::CloseHandle(pi_.hProcess);
  ::CloseHandle(pi_.hThread);
  holding_ = false;
}

Holder::~Holder() { let_go(); }

std::string unix_path_of(const std::string& path) {
  using ToUnix = char* (*)(const wchar_t*);
  // Only wine's kernel32 exports this function, so on Windows the lookup gives null and the result
  // is empty. The cast goes through a plain function pointer type because compilers warn about a
  // direct cast between unlike ones.
  const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  const auto to_unix = kernel != nullptr ? reinterpret_cast<ToUnix>(reinterpret_cast<void (*)()>(
                                               ::GetProcAddress(kernel, "wine_get_unix_file_name")))
                                         : nullptr;
  if (to_unix == nullptr) return "";
  // Each char is widened as it is, which is right for ASCII paths only.
  const std::wstring wide(path.begin(), path.end());
  char* name = to_unix(wide.c_str());
  if (name == nullptr) return "";
  // Copied first, because the name lies in a heap block that the caller of the wine function must
  // free.
  std::string unix_name = name;
  ::HeapFree(::GetProcessHeap(), 0, name);
  return unix_name;
}

// The arguments are joined with single spaces and no quoting, so none may hold a space. argv must
// have at least the program, or at(0) throws.
bool run_linux(const std::vector<std::string>& argv, bool (*done)(const std::string&), const std::string& about) {
  std::string line = argv.at(0);
  for (std::size_t i = 1; i < argv.size(); ++i) line += " " + argv[i];
  // Wine maps drive Z: to the Unix root by default: "/bin/ln" becomes "Z:\bin\ln".
  std::string program = "Z:" + argv[0];
  for (char& c : program)
    if (c == '/') c = '\\';
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!::CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start " << line << ": error " << ::GetLastError();
    return false;
  }
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  // 200 looks, 50 ms apart, make the 10 s. `done` is handed `about` each time and must judge by
  // the work's visible effect, as the process handle is already closed.
  for (int waited = 0; waited < 200; ++waited) {
    if (done(about)) return true;
    ::Sleep(50);
  }
  ADD_FAILURE() << line << " did not do its work in 10 s";
  return false;
}

}  // namespace wintest
