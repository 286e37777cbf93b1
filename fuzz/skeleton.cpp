// Packed skeletons: a PNG whose text chunk holds the skeleton (as the skeleton factory loads it), or
// the chunk's text itself. What the reader accepts must hold together: every index resolves,
// keyframes are in order within the animation, regions lie in the atlas.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "engine/skeleton/PngText.h"
#include "engine/skeleton/SkeletonData.h"

namespace {

// Walks the parsed skeleton from the atlas regions down to the single keyframes and aborts at the
// first broken rule. Counts are taken as int so that they compare directly with the signed
// indices.
void checkSkeleton(const engine::SkeletonData& s) {
    // The sums are made in long long because an int sum could overflow and slip past the test, as
    // with x 2147483647 and width 1.
    for (const auto& [name, r] : s.regions)
        fuzz::check(r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 &&
                        static_cast<long long>(r.x) + r.width <= s.atlasWidth &&
                        static_cast<long long>(r.y) + r.height <= s.atlasHeight,
                    "a region outside the atlas");
    for (const auto& a : s.armatures) {
        const int bones = static_cast<int>(a.bones.size());
        const int slots = static_cast<int>(a.slots.size());
        // A parent must come earlier in the list, with -1 for none: bone 2 may have -1, 0 or 1.
        // One forward pass can therefore resolve each parent before its children, and cycles are
        // impossible.
        for (int i = 0; i < bones; ++i)
            fuzz::check(a.bones[i].parent >= -1 && a.bones[i].parent < i, "a bone before its parent");
        for (const auto& slot : a.slots) {
            fuzz::check(slot.bone >= 0 && slot.bone < bones, "a slot on no bone");
            // A slot may show nothing; if it names a display, that name must be a key of the
            // regions.
            if (slot.display) fuzz::check(s.regions.count(*slot.display) == 1, "a slot shows no part");
        }
        for (const auto& anim : a.animations) {
            // Zero is accepted, in which case every keyframe has to be at time 0.
            fuzz::check(std::isfinite(anim.duration) && anim.duration >= 0, "an animation of no duration");
            for (const auto& [bone, keys] : anim.bones) {
                fuzz::check(bone >= 0 && bone < bones, "keyframes of no bone");
                double last = 0;
                for (const auto& k : keys) {
                    // Equal times are allowed: 0, 0.5, 0.5 passes in an animation of duration 1,
                    // while 0.5, 0.2 fails. A NaN time fails too, since its comparisons are false.
                    fuzz::check(k.time >= last && k.time <= anim.duration, "a bone keyframe out of order");
                    last = k.time;
                }
            }
            for (const auto& [slot, keys] : anim.slots) {
                fuzz::check(slot >= 0 && slot < slots, "keyframes of no slot");
                double last = 0;
                for (const auto& k : keys) {
                    fuzz::check(k.time >= last && k.time <= anim.duration, "a slot keyframe out of order");
                    last = k.time;
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    static const std::uint8_t PNG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    try {
        std::string text;
        // The size is tested first so that memcmp never reads past a short input. Anything without
        // the PNG signature is taken as the skeleton text itself.
        if (size >= 8 && std::memcmp(data, PNG, 8) == 0) {
            auto chunk = engine::PngText::find(data, size, engine::SkeletonData::CHUNK_KEYWORD, "fuzz.png");
            // A PNG without the chunk is an ordinary input with nothing to check.
            if (!chunk) return 0;
            text = std::move(*chunk);
        } else {
            text.assign(reinterpret_cast<const char*>(data), size);
        }
        checkSkeleton(engine::SkeletonData::parse(text, "fuzz.png"));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
