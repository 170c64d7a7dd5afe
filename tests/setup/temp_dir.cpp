#include "temp_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos_path.h"

namespace setup_test {

namespace fs = std::filesystem;

// One line of the file per row, as the bytes stand on disk.
const char* const kHeadings[6] = {
    "FRONTDOOR NetMail DIR (With Trailing Slash!)",
    "WWIV's DATA Directory (With Trailing Slash!)",
    "Your BBS's Name",
    "ENTER the MAXIMUM SEARCH THRESHOLD",
    "ENTER the MAXIMUM NUMBER OF USERS (As defined in your INIT file)",
    "ENTER the LENGTH OF YOUR WWIV USER RECORD. (RETURN if it is STOCK)",
};

const std::string kDefaultCfg = std::string(
    "\x43\x3A\x5C\x46\x44\x5C\x4E\x45\x54\x4D\x41\x49\x4C\x5C\x0D\x0A"
    "\x43\x3A\x5C\x57\x57\x49\x56\x5C\x44\x41\x54\x41\x5C\x0D\x0A"
    "\x33\x30\x30\x0D\x0A"
    "\x59\x6F\x75\x27\x72\x65\x20\x42\x42\x53\x20\x6E\x61\x6D\x65\x20\x48\x45\x52\x45\x0D\x0A"
    "\x31\x30\x32\x34\x0D\x0A"
    "\x35\x30\x30\x0D\x0A");

const char* setup_binary() { return SETUP_BINARY; }

void TempDirTest::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "setup-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "mkdtemp failed";
  dir_ = pattern;
  old_cwd_ = fs::current_path().string();
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  // Listings of "." from an earlier test belong to another directory.
  dos::forget_listings();
}

void TempDirTest::TearDown() {
  if (!old_cwd_.empty() && chdir(old_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_cwd_;
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

void TempDirTest::write_file(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path(name), std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.good()) << "cannot write " << name;
}

std::string TempDirTest::read_file(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDirTest::exists(const std::string& name) const { return fs::exists(path(name)); }

std::vector<std::string> TempDirTest::names() const {
  std::vector<std::string> all;
  for (const auto& e : fs::directory_iterator(dir_)) all.push_back(e.path().filename().string());
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace setup_test
