#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Whether a picture or sound file ends where its own structure says it does. Decoders draw or play
/// the first part of a cut JPEG or OGG file without an error; this tells such a file apart so the
/// store can say so. `extension` is lower case with its dot (".jpg"). Returns "" for a complete file
/// or a kind it does not check, else why it is incomplete ("cut before its end marker").
std::string incompleteFileReason(std::string_view extension, std::string_view bytes);

}  // namespace engine
