// SPDX-License-Identifier: Apache-2.0
// A message's bytes from offset 190 on as a FidoNet tosser might write them,
// and the record text --text=fido makes of them.
//
// Input: the message's bytes from offset 190.  The text must be, byte for
// byte, the one the tests' model gives wherever the model can tell (it
// leaves out what a character set other than CP437 and ASCII makes of bytes
// above 0x7F); in every case it holds no NUL, which would end the record
// early, and it is whole lines, each ended by CR CR LF.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/check.h"
#include "ptk/fido_text.h"
#include "tests/oracle/expected_fido_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string message(reinterpret_cast<const char*>(data), size);
  const ptk::FidoText got = ptk::fido_text(message);
  FUZZ_CHECK(got.text.find('\0') == std::string::npos, "a NUL in the text: " + fuzz::show(got.text));
  FUZZ_CHECK(got.text.empty() || got.text.ends_with("\r\r\n"), "the text does not end a line: " + fuzz::show(got.text));
  if (const std::optional<std::string> expected = oracle::fido_text(message))
    FUZZ_CHECK_EQ(got.text, *expected, "the text of " + fuzz::show(message.substr(0, 200)));
  return 0;
}
