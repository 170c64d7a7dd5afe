// SPDX-License-Identifier: Apache-2.0
// Makes small WWIV boards for the demo and the tests: PTK.CFG, USER.LST and
// stored netmail messages, byte for byte as the board and its mailer keep them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace board {

struct User {
  std::string alias;     // up to 30 characters
  std::string realname;  // up to 20 characters
};

// USER.LST: record 0 (never a user) and then one record per user, each
// `reclen` bytes, the alias at offset 0 and the real name at offset 31.
std::string user_lst(const std::vector<User>& users, std::size_t reclen);

// A stored message: the 190-byte header with the four texts (each cut to
// its field's width), then `text` as the bytes from offset 190 on.
std::string message(const std::string& from, const std::string& to, const std::string& subject,
                    const std::string& date, const std::string& text);

// The text of a message as a gateway writes it: a 28-byte opening that the
// tosser skips, the lines each ended by CR, then the NUL that ends the text.
std::string gateway_text(const std::vector<std::string>& lines);

// PTK.CFG from six values: each line ended by CR LF.
std::string cfg(const std::string& netmail, const std::string& data, const std::string& maxsearch,
                const std::string& bbsname, const std::string& urlen, const std::string& maxusers);

// Writes a file whole; throws std::runtime_error naming the path on failure.
void write_file(const std::string& path, const std::string& bytes);

// Creates a directory (and its parents); throws on failure.
void make_dir(const std::string& path);

// The sample board in `dir`: PTK.CFG with the relative directories
// "NETMAIL\" and "DATA\", a USER.LST of a few users, and messages addressed by number, by
// alias, by real name with dots and to nobody.
void make_sample(const std::string& dir);

}  // namespace board
