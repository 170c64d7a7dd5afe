// SPDX-License-Identifier: Apache-2.0
// PTK.CFG as arbitrary bytes.
//
// The file is read the tosser's way (load_config, and six reads of
// read_value on one stream, after which the rest of the stream shows where
// the reads stopped) and setup's way (read_cfg_whole_lines).  Each must give
// exactly what the line rule gives on the file as DOS text mode shows it,
// and the three numbers must be what the decimal rule makes of their lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/decimal.h"
#include "common/ptk_cfg.h"
#include "fuzz/check.h"
#include "fuzz/models.h"
#include "fuzz/scratch.h"
#include "setup/cfg_whole_lines.h"

namespace {

constexpr std::size_t kMost = fuzz::kMostPerRead;
static_assert(kMost + 1 == cfg::kValueSize, "one read fills an 80-byte value at most");

// What any value read from PTK.CFG is like, whatever the file held.
void check_value_shape(const char* value, const std::string& name) {
  const std::string text = fuzz::held_text(value, cfg::kValueSize);
  FUZZ_CHECK(text.size() <= kMost, name + " holds more than 79 bytes: " + fuzz::show(text));
  FUZZ_CHECK(text.find('\r') == std::string::npos, name + " holds a CR: " + fuzz::show(text));
  const std::size_t lf = text.find('\n');
  FUZZ_CHECK(lf == std::string::npos || lf + 1 == text.size(), name + " holds an LF before its end: " + fuzz::show(text));
}

// A buffer after one read: the stored bytes and their NUL, or, when the
// read found the end, exactly what it held before.
void check_read(const char* buffer, const char* before, bool read, const std::string& stored,
                const std::string& name) {
  if (!read) {
    FUZZ_CHECK(std::memcmp(buffer, before, cfg::kValueSize) == 0, name + ": a read at the end changed the buffer");
    return;
  }
  FUZZ_CHECK_EQ(std::string(buffer, stored.size()), stored, name + ": the bytes stored");
  FUZZ_CHECK(buffer[stored.size()] == '\0', name + ": no NUL after the bytes stored");
}

void fill_before(char (&buffer)[cfg::kValueSize], std::size_t i) {
  // Recognisable old contents, so that a read that stores nothing shows.
  std::memset(buffer, 'A' + static_cast<int>(i), sizeof buffer);
  buffer[5 + i] = '\0';
}

// The tosser's reads, one stream, checked read by read and then to its end.
void check_read_value(const std::string& view) {
  dos::Result<dos::File> f = cfg::open_cfg();
  FUZZ_CHECK(f.ok(), "PTK.CFG cannot be opened");
  fuzz::LineModel lines{view};
  for (std::size_t i = 0; i < cfg::kLines; ++i) {
    char buffer[cfg::kValueSize], before[cfg::kValueSize];
    fill_before(buffer, i);
    std::memcpy(before, buffer, sizeof buffer);
    std::string stored;
    const bool model_read = lines.read(stored, false);
    const std::string name = "read " + std::to_string(i + 1);
    FUZZ_CHECK(cfg::read_value(*f, buffer) == model_read, name + ": whether anything was read");
    check_read(buffer, before, model_read, stored, name);
    check_value_shape(buffer, name);
  }
  std::string rest;
  for (int c = f->get_byte(); c >= 0; c = f->get_byte()) rest += static_cast<char>(c);
  FUZZ_CHECK_EQ(rest, view.substr(lines.at), "what the six reads left of the file");
  FUZZ_CHECK(f->status().ok(), "a read error");
}

// load_config: the texts, and each number converted from the line that
// the number buffer holds after the third, fifth and sixth read.
void check_load_config(const std::string& view) {
  const dos::Result<cfg::Config> loaded = cfg::load_config();
  FUZZ_CHECK(loaded.ok(), "load_config could not open PTK.CFG");
  const cfg::Config& r = *loaded;
  fuzz::LineModel lines{view};
  std::string value[cfg::kLines];  // empty, as the run's buffers start
  std::int16_t number[cfg::kLines] = {};
  std::string temp;
  for (std::size_t i = 0; i < cfg::kLines; ++i) {
    std::string stored;
    const bool is_number = i == 2 || i == 4 || i == 5;
    if (lines.read(stored, false)) (is_number ? temp : value[i]) = fuzz::c_text(stored);
    if (is_number) number[i] = fuzz::decimal_model(temp);
  }
  FUZZ_CHECK_EQ(fuzz::held_text(r.netmail_dir, sizeof r.netmail_dir), value[0], "netmail directory");
  FUZZ_CHECK_EQ(fuzz::held_text(r.data_dir, sizeof r.data_dir), value[1], "data directory");
  FUZZ_CHECK_EQ(fuzz::held_text(r.BBS_NAME, sizeof r.BBS_NAME), value[3], "BBS name");
  FUZZ_CHECK_EQ(r.MAX_SEARCH, number[2], "MAX_SEARCH");
  FUZZ_CHECK_EQ(r.USER_REC_LEN, number[4], "USER_REC_LEN");
  FUZZ_CHECK_EQ(r.MAXUSERS, number[5], "MAXUSERS");
  check_value_shape(r.netmail_dir, "netmail directory");
  check_value_shape(r.data_dir, "data directory");
  check_value_shape(r.BBS_NAME, "BBS name");
}

// setup's reading: a line of 79 bytes or more is one value, cut to 79.
void check_whole_lines(const std::string& view) {
  char buffers[cfg::kLines][cfg::kValueSize], before[cfg::kLines][cfg::kValueSize];
  char* values[cfg::kLines];
  for (std::size_t i = 0; i < cfg::kLines; ++i) {
    fill_before(buffers[i], i);
    std::memcpy(before[i], buffers[i], cfg::kValueSize);
    values[i] = buffers[i];
  }
  dos::Result<dos::File> f = cfg::open_cfg();
  FUZZ_CHECK(f.ok(), "PTK.CFG cannot be opened");
  const dos::Status read = setup::read_cfg_whole_lines(*f, values);
  FUZZ_CHECK(read.ok(), "setup's reading failed: " + read.reason());
  fuzz::LineModel lines{view};
  for (std::size_t i = 0; i < cfg::kLines; ++i) {
    std::string stored;
    const bool model_read = lines.read(stored, true);
    const std::string name = "setup's value " + std::to_string(i + 1);
    check_read(buffers[i], before[i], model_read, stored, name);
    check_value_shape(buffers[i], name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);

  // The conversion on its own, on the whole input as one text.
  FUZZ_CHECK_EQ(decimal::to_int16(file.c_str()), fuzz::decimal_model(file), "to_int16 of " + fuzz::show(file));

  fuzz::put_file(fuzz::scratch_path(cfg::kFileName), file);
  const fuzz::InDir here(fuzz::scratch_dir());
  const std::string view = fuzz::text_mode_view(file);
  check_read_value(view);
  check_load_config(view);
  check_whole_lines(view);
  return 0;
}
