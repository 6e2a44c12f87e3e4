// Small text routines of the toolbar library: tooltips and image-name lists are split with
// NextToken, bar property strings unpacked with UnpackKeyValString. Positions count
// characters; keys of the collections match whatever their case.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/vb/collection.h"

namespace panelkit {

using CollectionPtr = std::shared_ptr<platform::vb::Collection>;

// The part of text before the first find; text keeps what follows it. No find: the whole
// text, and text becomes empty.
std::string NextToken(std::string& text, std::string_view find);
// A quoted word at the start of text (after blanks): its contents, text keeping what follows
// the closing quote. Not quoted or not closed: empty, text keeping its stripped form.
std::string TakeQuoted(std::string& text);
// "key=value;key=value" as values under their keys; a pair without "=" raises 20000, a key
// met twice the collection's 457.
CollectionPtr UnpackKeyValString(std::string_view text);
// One empty item per non-empty ";"-separated part, keyed by the part.
CollectionPtr StopKeySet(std::string_view text);
// Text without the spaces and tabs at its ends.
std::string TrimBlanks(std::string_view text);

}  // namespace panelkit
