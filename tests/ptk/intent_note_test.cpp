// SPDX-License-Identifier: Apache-2.0
// The checksum of the records and the bytes of a note in INTENT.PTK: the
// digests of the published function, fed whole or in pieces, and a note
// that reads back as written, or as none when any byte of it changed.
#include <gtest/gtest.h>

#include <string>

#include "ptk/blake2b.h"
#include "ptk/intent_note.h"

namespace {

std::string hex(const ptk::Digest& d) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (const std::uint8_t b : d) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

std::string counted(std::size_t n, int mod) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % static_cast<std::size_t>(mod));
  return s;
}

TEST(Blake2b, Digest_KnownValues) {
  // BLAKE2b with a 32-byte digest, as other implementations give it.
  const struct {
    std::string data;
    const char* digest;
  } table[] = {
      {"", "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8"},
      {"abc", "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319"},
      {counted(128, 251), "c3582f71ebb2be66fa5dd750f80baae97554f3b015663c8be377cfcb2488c1d1"},  // one whole block
      {counted(129, 251), "f7f3c46ba2564ff4c4c162da1f5b605f9f1c4aa6a20652a9f9a337c1a2f5b9c9"},  // and a byte
      {counted(256000, 256), "5d074c3f889bcba3b3a253496ee73cba18832b6d3c67d2b739dc202c78ed2581"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.data.size());
    EXPECT_EQ(hex(ptk::blake2b(row.data)), row.digest);
    // Fed in pieces that cut its blocks anywhere.
    for (const std::size_t piece : {1u, 127u, 128u, 129u, 4096u}) {
      ptk::Blake2b b;
      for (std::size_t at = 0; at < row.data.size(); at += piece) b.update(std::string_view(row.data).substr(at, piece));
      EXPECT_EQ(hex(b.final()), row.digest) << "in pieces of " << piece;
    }
  }
}

TEST(Blake2b, Update_EmptyPiecesChangeNothing) {
  // Empty pieces between others, at a block's edge and inside one, and
  // before anything was added: what is held back for the last block stays.
  const std::string data = counted(300, 251);
  for (const std::size_t cut : {0u, 5u, 128u, 256u, 300u}) {
    SCOPED_TRACE(cut);
    ptk::Blake2b b;
    b.update("");
    b.update(std::string_view(data).substr(0, cut));
    b.update("");
    b.update(std::string_view(data).substr(cut));
    b.update("");
    EXPECT_EQ(b.final(), ptk::blake2b(data));
  }
}

TEST(IntentNote, Decode_AsWrittenOrNoneWhenAnyByteChanged) {
  ptk::Note n;
  n.directory = {0x0102030405060708, 0x1112131415161718, 0, 0};
  n.intent = {299, {7, 123456789, 4096, -5}, 0x100000001, 187, ptk::blake2b("record")};
  const std::string bytes = ptk::encode_note(n);
  ASSERT_EQ(bytes.size(), ptk::kNoteSize);
  const std::optional<ptk::Note> back = ptk::decode_note(bytes.data());
  ASSERT_TRUE(back);
  EXPECT_TRUE(ptk::same_directory(back->directory, n.directory));
  EXPECT_EQ(back->intent, n.intent);

  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string torn = bytes;
    torn[at] = static_cast<char>(torn[at] ^ 0x40);
    EXPECT_FALSE(ptk::decode_note(torn.data())) << "byte " << at;
  }
  EXPECT_FALSE(ptk::decode_note(std::string(ptk::kNoteSize, '\0').data()));
}

}  // namespace
