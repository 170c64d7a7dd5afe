// SPDX-License-Identifier: Apache-2.0
// Big boards for the benchmark: thousands of users with names of many
// shapes, and thousands of messages, made with the sample-board maker.
#pragma once

#include <cstddef>
#include <string>

#include "tools/board_maker.h"

namespace bench {

// User k (1 to 63999) of a big board: an alias of three syllables and a
// real name of a first name and a two-syllable surname, both unique to k,
// both in capitals as WWIV stores them.
board::User big_user(int k);

// The addressee a gateway writes for user k: the alias as written by a
// correspondent (mixed case) for even k, the real name with dots for odd k.
std::string addressee_for(int k);

// An addressee that names nobody on any big board.
std::string nobody(int i);

// USER.LST with users 1 to `count`, records of `reclen` bytes.
void write_user_lst(const std::string& path, int count, std::size_t reclen);

// The board's own index of those users, NAMES.LST, as WWIV writes it.
void write_names_lst(const std::string& path, int count);

// A message text of gateway lines that makes the whole message file
// `file_size` bytes long (at least the header and the 28-byte opening).
std::string text_of_size(std::size_t file_size);

}  // namespace bench
