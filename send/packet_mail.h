// SPDX-License-Identifier: Apache-2.0
// What one packet of mail to an Internet address becomes: the mail, or the
// reason it cannot be one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/thread_file.h"
#include "send/addresses.h"
#include "send/email_text.h"
#include "send/mail.h"
#include "send/packet.h"

namespace send {

// Who the board is.
struct Board {
  std::string domain;
  std::uint16_t node = 0;     // this board's node in the network the packet came through
  std::uint16_t gateway = 0;  // the gateway node the packets go to
  std::string zone;           // the time zone of its clock; empty: the host's local zone
};

struct PacketMail {
  EmailText text;            // the packet's text, as read
  bool addressed = false;    // its to-address is one mailbox
  Outgoing mail;             // when addressed
  std::string bytes;         // the mail as the mail server gets it, when addressed
  std::string time_doubt;    // why its Date is its file's time, or empty
};

// The mail of packet `p` (its bytes `packet`) from `from`, its file last
// written at `file_time` (Unix seconds, 0 when not known).  It answers the
// mail its ^D0RReferences: line names, else the one of `remembered` it is
// an answer to (reply_thread.h), else none.
PacketMail packet_mail(const Packet& p, std::string_view packet, const Sender& from, const Board& board,
                       std::int64_t file_time, const std::vector<threads::Delivered>& remembered);

}  // namespace send
