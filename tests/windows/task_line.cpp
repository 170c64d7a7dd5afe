// SPDX-License-Identifier: Apache-2.0
// task_line [--print] FILE: FILE holds a "schtasks /Create ..." line as a
// sysop types it at a command prompt.  Reads it as cmd and schtasks do (cmd
// leaves & | < > alone only inside double quotes; schtasks cuts its command
// line into arguments by the C runtime's rules, as CommandLineToArgvW does),
// prints the task's command (the argument after /TR), and runs that command
// once as the Task Scheduler does: CreateProcess with the text as its
// command line, in the system folder.  Ends with the command's exit code,
// or 2 when the line cannot be read that way.  With --print it runs
// nothing and prints, after the command, the arguments the program it
// starts is given (the same rules: a program such as wsl.exe that no test
// can run), one a line.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The first of & | < > that cmd would take as its own, outside quotes.
std::string::size_type cmd_operator(const std::string& line) {
  bool quoted = false;
  for (std::string::size_type i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (!quoted && std::string("&|<>^").find(line[i]) != std::string::npos) return i;
  }
  return std::string::npos;
}

int fail(const std::string& why) {
  std::fprintf(stderr, "task_line: %s\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool print = argc == 3 && std::string(argv[1]) == "--print";
  if (argc != 2 && !print) return fail("usage: task_line [--print] FILE");
  std::ifstream in(argv[argc - 1], std::ios::binary);
  std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("schtasks ", 0) != 0) return fail("not a schtasks line: " + line);
  if (const auto at = cmd_operator(line); at != std::string::npos)
    return fail("cmd would take '" + line.substr(at, 1) + "' at column " + std::to_string(at + 1) +
                " for its own: " + line);

  const std::wstring wide(line.begin(), line.end());  // the line is ASCII
  int count = 0;
  LPWSTR* args = ::CommandLineToArgvW(wide.c_str(), &count);
  if (args == nullptr) return fail("CommandLineToArgvW failed");
  std::wstring task;
  for (int i = 1; i + 1 < count; ++i)
    if (::lstrcmpiW(args[i], L"/TR") == 0) task = args[i + 1];
  ::LocalFree(args);
  if (task.empty()) return fail("no /TR in: " + line);
  std::printf("task: %ls\n", task.c_str());
  std::fflush(stdout);
  if (print) {
    LPWSTR* words = ::CommandLineToArgvW(task.c_str(), &count);
    if (words == nullptr) return fail("CommandLineToArgvW failed on the task's command");
    for (int i = 0; i < count; ++i) std::printf("%ls\n", words[i]);
    ::LocalFree(words);
    return 0;
  }

  wchar_t system[MAX_PATH];
  if (::GetSystemDirectoryW(system, MAX_PATH) == 0) return fail("no system folder");
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!::CreateProcessW(nullptr, task.data(), nullptr, nullptr, FALSE, 0, nullptr, system, &si, &pi))
    return fail("CreateProcess failed: error " + std::to_string(::GetLastError()));
  ::WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}
