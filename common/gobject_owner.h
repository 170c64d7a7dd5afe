// SPDX-License-Identifier: Apache-2.0
// The owner of one reference to a GObject (a GMime stream, filter, parser
// or message), given back when the owner goes, for the two programs that
// link GMime, ptk-receive and ptk-send; no other room includes this.
#pragma once

#include <glib-object.h>

#include <memory>

namespace gobject {

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns the reference a GObject call returned (nothing when it returned
// null); get() still gives the object, for the calls that borrow it.
template <class T>
using Owned = std::unique_ptr<T, Unref>;

}  // namespace gobject
