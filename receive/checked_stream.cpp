// SPDX-License-Identifier: Apache-2.0
#include "receive/checked_stream.h"

#include <cerrno>

#include "common/gobject_owner.h"

namespace receive {
namespace {

// `parent` must stay the first member: GObject and the casts in self() take a pointer to one for a
// pointer to the other. The stream owns a reference to `inner`, but only borrows `failure`, which
// its substreams share.
struct CheckedStream {
  GMimeStream parent;
  GMimeStream* inner;
  ReadFailure* failure;
};

struct CheckedStreamClass {
  GMimeStreamClass parent_class;
};

// Set by checked_class_init(), for checked_finalize() to chain up to.
GObjectClass* parent_class = nullptr;

CheckedStream* self(GMimeStream* s) { return reinterpret_cast<CheckedStream*>(s); }

// The position is the inner stream's, which keeps its own bounds.
void follow(GMimeStream* s) { s->position = self(s)->inner->position; }

// A bound_end of -1 means the stream has no bound, so it is never at one.
bool at_bound(const GMimeStream* s) { return s->bound_end != -1 && s->position >= s->bound_end; }

ssize_t checked_read(GMimeStream* s, char* buf, size_t len) {
  CheckedStream* c = self(s);
  // Once one stream over the mail has failed, each of them refuses to read, with the same errno
  // and without touching `inner`.
  if (c->failure->code != 0) {
    errno = c->failure->code;
    return -1;
  }
  // Asked before the read, which moves the position: a -1 from a stream already at its bound is
  // the end of the part, not a failure.
  const bool ended = at_bound(c->inner);
  // Cleared so that an old errno is not taken for this read's; a failure that sets none is kept as
  // EIO.
  errno = 0;
  const ssize_t n = g_mime_stream_read(c->inner, buf, len);
  const int why = errno;
  if (n < 0 && !ended) c->failure->code = why != 0 ? why : EIO;
  // With a part bounded at 500 in a file that ends at 300, the read at 300 gives 0 short of the
  // bound. This call still returns 0; the noted EIO makes the next one fail. A request for no
  // bytes proves nothing, hence the test of len.
  if (n == 0 && len > 0 && c->inner->bound_end != -1 && !at_bound(c->inner)) c->failure->code = EIO;  // cut short
  follow(s);
  errno = why;
  return n;
}

ssize_t checked_write(GMimeStream*, const char*, size_t) {
  errno = EBADF;  // only ever read
  return -1;
}

int checked_flush(GMimeStream*) { return 0; }

int checked_close(GMimeStream* s) { return g_mime_stream_close(self(s)->inner); }

// A failure counts as the end, so that a loop reading until the end stops instead of spinning on
// failed reads.
gboolean checked_eos(GMimeStream* s) {
  return self(s)->failure->code != 0 || g_mime_stream_eos(self(s)->inner) ? TRUE : FALSE;
}

// Going back to the start does not clear a noted failure: reads after it still fail.
int checked_reset(GMimeStream* s) {
  const int r = g_mime_stream_reset(self(s)->inner);
  follow(s);
  return r;
}

gint64 checked_seek(GMimeStream* s, gint64 offset, GMimeSeekWhence whence) {
  const gint64 r = g_mime_stream_seek(self(s)->inner, offset, whence);
  follow(s);
  return r;
}

gint64 checked_tell(GMimeStream* s) { return s->position; }

gint64 checked_length(GMimeStream* s) { return g_mime_stream_length(self(s)->inner); }

GMimeStream* checked_substream(GMimeStream* s, gint64 start, gint64 end) {
  const gobject::Owned<GMimeStream> inner(g_mime_stream_substream(self(s)->inner, start, end));
  return checked_stream(inner.get(), self(s)->failure);
}

// Releases the reference taken in checked_stream(), then lets the parent class clean up its own
// part.
void checked_finalize(GObject* o) {
  g_object_unref(reinterpret_cast<CheckedStream*>(o)->inner);
  parent_class->finalize(o);
}

void checked_class_init(gpointer klass, gpointer) {
  parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = checked_finalize;
  GMimeStreamClass* s = GMIME_STREAM_CLASS(klass);
  s->read = checked_read;
  s->write = checked_write;
  s->flush = checked_flush;
  s->close = checked_close;
  s->eos = checked_eos;
  s->reset = checked_reset;
  s->seek = checked_seek;
  s->tell = checked_tell;
  s->length = checked_length;
  s->substream = checked_substream;
}

GType checked_stream_type() {
  // A type name can be registered only once in a process; the static's initialiser runs once and
  // later calls reuse the result.
  static const GType type = [] {
    GTypeInfo info{};
    info.class_size = sizeof(CheckedStreamClass);
    info.class_init = checked_class_init;
    info.instance_size = sizeof(CheckedStream);
    return g_type_register_static(GMIME_TYPE_STREAM, "PtkReceiveCheckedStream", &info, GTypeFlags(0));
  }();
  return type;
}

}  // namespace

GMimeStream* checked_stream(GMimeStream* inner, ReadFailure* failure) {
  auto* c = static_cast<CheckedStream*>(g_object_new(checked_stream_type(), nullptr));
  c->inner = inner;
  c->failure = failure;
  g_object_ref(inner);
  g_mime_stream_construct(&c->parent, inner->bound_start, inner->bound_end);
  // g_mime_stream_construct() puts the position at the start bound, while `inner` may already
  // stand further on.
  follow(&c->parent);
  return &c->parent;
}

}  // namespace receive
