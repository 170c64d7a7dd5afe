// SPDX-License-Identifier: Apache-2.0
// ptk_bench: times whole PTK runs on big boards beside the floor of each
// case, the same work done by ptk_floor with nothing but the system calls
// it needs, and prints the table of medians, ratios and peak memory.
//
//   ptk_bench --ptk PTK --floor ptk_floor --dir DIR [--reps N] [--pread]
//             [--same-as OTHER_PTK] [--only TEXT]
//
// The boards are made under DIR (about 150 MB; on the disk the board would
// live on, since every delivery is flushed to it).  Every run starts from
// the board as it was made, all of it flushed to disk and USER.LST read
// back into memory from the disk (one case has it just written instead:
// the kernel holds the two in pages of different sizes, and a mapped pass
// over the list costs several times as much in small ones).  --pread adds one positioned read per userrec
// to the floor's ways of reading USER.LST on every board, not only the
// small ones (it takes half a minute a run on the biggest).  --same-as runs
// another PTK build once on every board and stops unless its output, its
// INTERNET.DAT and the messages it leaves are byte for byte those of PTK.
// --only runs only the cases whose title holds TEXT (and the level 2 run
// when it is the lookup case), for a quick look; the table needs them all.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "bench/cases.h"
#include "bench/run_timed.h"
#include "common/command_line.h"

namespace {

using bench::Case;

struct Options {
  std::string ptk, floor, dir, same_as;
  int reps = 5;
  bool pread_everywhere = false;
  std::string only;  // run only the cases whose title holds this
};

struct Samples {
  std::vector<double> seconds;
  long peak_kb = 0;
  void add(const bench::Timed& t) {
    seconds.push_back(t.seconds);
    peak_kb = std::max(peak_kb, t.peak_kb);
  }
  double median() const { return bench::median(seconds); }
};

struct Result {
  const Case* c = nullptr;
  Samples ptk;
  std::map<std::string, Samples> floor;  // by way of reading USER.LST
  std::string best_way;
  long long out_bytes = 0;  // PTK's standard output of the last run
};

long long file_size(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

std::string slurp(const std::string& path) {
  std::string s;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

// One PTK run from the board as made; it must run to its end and write
// nothing to standard error.  Status 1 is allowed: the lookup boards hold
// messages for users a record cannot carry, which a run reports.
bench::Timed run_ptk(const Options& o, const Case& c, const std::vector<std::string>& args, Result& r) {
  const std::string out = c.dir + ".out", err = c.dir + ".err";
  ::unlink(out.c_str());  // freeing the last run's output (1.7 GB at level 2) is no part of this one
  bench::restore(c);
  const bench::Timed t = bench::run_timed(o.ptk, args, c.dir, out, err);
  if ((t.status != 0 && t.status != 1) || !slurp(err).empty())
    throw std::runtime_error("PTK failed on " + c.title + " (status " + std::to_string(t.status) + "): " + slurp(err));
  r.out_bytes = file_size(out);
  return t;
}

// What a PTK run leaves: its output, INTERNET.DAT and the messages.
struct Outcome {
  std::string out, dat;
  std::vector<std::string> left;
  bool operator==(const Outcome&) const = default;
};

Outcome outcome(const Case& c) { return {slurp(c.dir + ".out"), slurp(c.internet_dat), bench::messages_left(c)}; }

// Runs the other PTK on the board and compares its outcome with `mine`.
void check_same(const Options& o, const Case& c, const std::vector<std::string>& args, const Outcome& mine) {
  Options other = o;
  other.ptk = o.same_as;
  Result scratch;
  run_ptk(other, c, args, scratch);
  const Outcome theirs = outcome(c);
  if (!(theirs == mine)) throw std::runtime_error(o.same_as + " differs from " + o.ptk + " on " + c.title);
  std::fprintf(stderr, "  %-45s the same as %s\n", c.title.c_str(), o.same_as.c_str());
}

// One floor run; it must leave the same messages as PTK left.
bench::Timed run_floor(const Options& o, const Case& c, const std::string& way,
                       const std::vector<std::string>& ptk_left, long long output_bytes = 0) {
  const std::string out = c.dir + ".floor.out";
  ::unlink(out.c_str());
  bench::restore(c);
  std::vector<std::string> args = {way};
  if (output_bytes > 0) args.insert(args.end(), {"--write", std::to_string(output_bytes)});
  const bench::Timed t = bench::run_timed(o.floor, args, c.dir, out, c.dir + ".floor.err");
  if (t.status != 0) throw std::runtime_error("ptk_floor " + way + " failed on " + c.title);
  if (bench::messages_left(c) != ptk_left)
    throw std::runtime_error("ptk_floor " + way + " left other messages than PTK on " + c.title);
  return t;
}

// The floor's cheapest way of the case.
void pick_best(Result& r) {
  double best = 0;
  for (const auto& [way, s] : r.floor)
    if (r.best_way.empty() || s.median() < best) {
      best = s.median();
      r.best_way = way;
    }
}

Result measure(const Options& o, const Case& c, const std::vector<std::string>& ways) {
  Result r;
  r.c = &c;
  std::vector<std::string> left;
  for (int rep = 0; rep < o.reps; ++rep) {
    r.ptk.add(run_ptk(o, c, c.args, r));
    if (rep == 0) {
      left = bench::messages_left(c);
      if (!o.same_as.empty()) check_same(o, c, c.args, outcome(c));
    } else if (bench::messages_left(c) != left) throw std::runtime_error("PTK runs differ on " + c.title);
    for (const std::string& way : ways) r.floor[way].add(run_floor(o, c, way, left));
  }
  pick_best(r);
  const double best = r.floor.at(r.best_way).median();
  std::fprintf(stderr, "  %-45s PTK %8.3f s, floor %8.3f s (%s)\n", c.title.c_str(), r.ptk.median(), best,
               r.best_way.c_str());
  return r;
}

std::string seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, s < 1 ? "%.3f s" : "%.2f s", s);
  return buf;
}

std::string megabytes(long kb) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(kb) / 1024);
  return buf;
}

void print_tables(const std::vector<Result>& results, const Result* level2, const Result* level0) {
  std::printf("\n| Case | PTK median | Floor median | Ratio | PTK peak memory | Floor peak memory |\n");
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  for (const Result& r : results) {
    const Samples& f = r.floor.at(r.best_way);
    std::string way = r.c->reads_user_list ? " (" + r.best_way + ")" : "";
    std::printf("| %s | %s | %s%s | %.2f | %s | %s |\n", r.c->title.c_str(), seconds(r.ptk.median()).c_str(),
                seconds(f.median()).c_str(), way.c_str(), r.ptk.median() / f.median(),
                megabytes(r.ptk.peak_kb).c_str(), megabytes(f.peak_kb).c_str());
  }

  std::printf("\nReading USER.LST, the floor's ways (median; ns per userrec examined for PTK and the floor's best):\n\n");
  std::printf("| Case | userrecs examined | PTK | ns per userrec | pread | block | window | map |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const Result& r : results) {
    if (!r.c->reads_user_list) continue;
    std::printf("| %s | %ld | %s | %.1f", r.c->title.c_str(), r.c->userrecs, seconds(r.ptk.median()).c_str(),
                r.ptk.median() * 1e9 / static_cast<double>(r.c->userrecs));
    for (const char* way : {"pread", "block", "window", "map"}) {
      auto it = r.floor.find(way);
      std::printf(" | %s", it == r.floor.end() ? "-" : seconds(it->second.median()).c_str());
    }
    std::printf(" |\n");
  }

  if (level2 == nullptr) return;
  const Samples& f = level2->floor.at(level2->best_way);
  std::printf("\nDebug level 2 on the lookup case, standard output to a file (runs taking turns with level 0; the\n"
              "floor also writes as many bytes as PTK prints, in blocks of 64 KB):\n\n");
  std::printf("| Run | PTK median | Floor median | Ratio | Output | PTK peak memory | Level 2 / level 0 |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
  std::printf("| level 0 | %s | | | %lld bytes | %s | |\n", seconds(level0->ptk.median()).c_str(), level0->out_bytes,
              megabytes(level0->ptk.peak_kb).c_str());
  std::printf("| level 2 (/D2) | %s | %s (%s) | %.2f | %lld bytes | %s | %.2f |\n", seconds(level2->ptk.median()).c_str(),
              seconds(f.median()).c_str(), level2->best_way.c_str(), level2->ptk.median() / f.median(), level2->out_bytes,
              megabytes(level2->ptk.peak_kb).c_str(), level2->ptk.median() / level0->ptk.median());
}

constexpr char kUsage[] =
    "Usage: ptk_bench --ptk PTK --floor ptk_floor --dir DIR [--reps N] [--pread]\n"
    "                 [--same-as OTHER_PTK] [--only TEXT]\n"
    "Times whole runs of the tosser PTK on big boards made under DIR (about\n"
    "150 MB) beside ptk_floor, which does only the system work of each case, and\n"
    "prints the table of medians, ratios and peak memory.\n"
    "\n"
    "  --ptk PTK            the tosser to time\n"
    "  --floor ptk_floor    the floor program\n"
    "  --dir DIR            where the boards are made\n"
    "  --reps N             runs of each case (5)\n"
    "  --pread              the floor's positioned reads on every board, not only\n"
    "                       the small ones\n"
    "  --same-as OTHER_PTK  stop unless another PTK build does byte for byte the same\n"
    "  --only TEXT          only the cases whose title holds TEXT\n"
    "  --help               this text\n"
    "  --version            the version\n";

constexpr cli::Program kProgram = {"ptk_bench", PTK_VERSION, kUsage};

// The options, or the exit status when the command line was answered
// (--help, --version) or refused (an unknown option) and nothing is to run.
std::variant<Options, int> parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
      return argv[++i];
    };
    if (a == "--ptk") o.ptk = value();
    else if (a == "--floor") o.floor = value();
    else if (a == "--dir") o.dir = value();
    else if (a == "--reps") o.reps = std::max(1, std::atoi(value().c_str()));
    else if (a == "--pread") o.pread_everywhere = true;
    else if (a == "--same-as") o.same_as = value();
    else if (a == "--only") o.only = value();
    else if (a == "--help") return cli::show_usage(kProgram);
    else if (a == "--version") return cli::show_version(kProgram);
    else if (cli::is_long_option(a)) return cli::refuse(kProgram, a);
    else throw std::invalid_argument("unknown argument " + a);
  }
  if (o.ptk.empty() || o.floor.empty() || o.dir.empty())
    throw std::invalid_argument("usage: ptk_bench --ptk PTK --floor ptk_floor --dir DIR [--reps N] [--pread]");
  // The programs run in the boards' directories.
  for (std::string* program : {&o.ptk, &o.floor, &o.same_as}) {
    if (program->empty()) continue;
    char* full = ::realpath(program->c_str(), nullptr);
    if (full == nullptr) throw std::invalid_argument("no program " + *program);
    *program = full;
    std::free(full);
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::variant<Options, int> parsed = parse(argc, argv);
    if (const int* answered = std::get_if<int>(&parsed)) return *answered;
    const Options& o = std::get<Options>(parsed);
    bench::start_launcher();
    std::fprintf(stderr, "Making the boards under %s ...\n", o.dir.c_str());
    auto wanted = [&](const std::string& title) { return o.only.empty() || title.find(o.only) != std::string::npos; };
    std::vector<Case> cases;
    auto add = [&](Case c) {
      if (wanted(c.title)) cases.push_back(std::move(c));
    };
    add(bench::scan_case(o.dir, false));
    add(bench::scan_case(o.dir, true));
    add(bench::lookup_case(o.dir, 32766));
    add(bench::delivery_case(o.dir));
    for (int users : {1000, 4000, 16000}) add(bench::lookup_case(o.dir, users));
    add(bench::lookup_case(o.dir, 32766, bench::ListState::as_written));
    add(bench::lookup_case(o.dir, 32766, bench::ListState::read_back, true));

    std::fprintf(stderr, "Timing %d runs of each, PTK and floor taking turns:\n", o.reps);
    std::vector<Result> results;
    for (const Case& c : cases) {
      std::vector<std::string> ways = {"block"};
      if (c.reads_user_list) {
        ways = {"window", "map", "block"};
        if (o.pread_everywhere || c.userrecs <= 8'000'000) ways.push_back("pread");
      }
      results.push_back(measure(o, c, ways));
    }

    // Level 2 against level 0 on the lookup case, taking turns.
    const Case* lookup = nullptr;
    for (const Case& c : cases)
      if (c.title == bench::lookup_case_title(32766)) lookup = &c;
    Result level0, level2;
    if (lookup != nullptr) {
      level0.c = level2.c = lookup;
      for (int rep = 0; rep < o.reps; ++rep) {
        level0.ptk.add(run_ptk(o, *lookup, {}, level0));
        level2.ptk.add(run_ptk(o, *lookup, {"/D2"}, level2));
        const std::vector<std::string> left = bench::messages_left(*lookup);
        if (rep == 0 && !o.same_as.empty()) check_same(o, *lookup, {"/D2"}, outcome(*lookup));
        for (const char* way : {"window", "map"})
          level2.floor[way].add(run_floor(o, *lookup, way, left, level2.out_bytes));
      }
      pick_best(level2);
      std::fprintf(stderr, "  %-45s PTK %8.3f s at level 0, %8.3f s at level 2\n", lookup->title.c_str(),
                   level0.ptk.median(), level2.ptk.median());
    }
    print_tables(results, lookup ? &level2 : nullptr, &level0);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ptk_bench: %s\n", e.what());
    return 1;
  }
}
