#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Whether a picture or sound file ends where its own structure says it does. Decoders draw or play
/// the first part of a cut JPEG or OGG file without an error; this tells such a file apart so the
/// store can say so. `extension` is lower case with its dot (".jpg"). Returns "" for a complete file
/// or a kind it does not check, else why it is incomplete ("cut before its end marker").
std::string incompleteFileReason(std::string_view extension, std::string_view bytes);

/// The largest width and height of a picture the game decodes: its pages are 2048 pixels at most, and
/// a hostile header (a small file that claims 60000 x 60000 pixels) must not make the decoder ask
/// for gigabytes.
constexpr unsigned MAX_PICTURE_SIDE = 8192;

/// Why a PNG or JPEG picture must not be decoded: its header gives a side above MAX_PICTURE_SIDE
/// ("60000 x 60000 pixels, more than 8192 on a side"). "" when it may be, or for a header it does not
/// read (the decoder then says what is wrong).
std::string oversizedPictureReason(std::string_view bytes);

}  // namespace engine
