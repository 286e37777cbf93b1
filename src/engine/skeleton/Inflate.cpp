/*
 * Unpacks a zlib stream held in memory into a string, one deflate block after another. run checks
 * the header, hands each block to stored, fixed or dynamic, and then compares the checksum of the
 * whole output. The two Huffman block kinds differ only in where their code tables come from; both
 * end in codes, which writes literals and copies earlier output. Input goes through one shared
 * position and bit buffer, so reads must happen in stream order. Errors leave as exceptions, and
 * partial output is dropped with the object.
 */
#include "engine/skeleton/Inflate.h"

#include <stdexcept>

namespace engine {

namespace {

// Longest code the tables can hold; construct uses each length as an index, so none may exceed it.
constexpr int MAX_BITS = 15;

// A canonical code needs no stored bit patterns: the number of codes per length and the symbols in
// code order are enough for decode to work out the rest.
struct Huffman {
    short count[MAX_BITS + 1] = {};  // codes of each length
    short symbol[320] = {};          // symbols ordered by code
};

class Inflater {
public:
    Inflater(const std::uint8_t* in, std::size_t size, std::size_t maxOutput)
        : _in(in), _size(size), _max(maxOutput) {}

    // Call once per object, since the output is moved out at the end and the read position is not
    // reset.
    std::string run() {
        // Two header bytes and four checksum bytes are the least that can be present, so the
        // header reads below stay in range.
        if (_size < 6) fail("stream too short");
        const unsigned cmf = _in[0], flg = _in[1];
        // The two bytes, read as one big-endian number, must divide by 31: 0x78 0x9c is 30876, or
        // 31 times 996.
        if ((cmf & 15) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0) fail("bad zlib header");
        if (flg & 32) fail("preset dictionary not supported");
        _pos = 2;
        int last = 0;
        do {
            last = bits(1);
            const int type = bits(2);
            if (type == 0)
                stored();
            else if (type == 1)
                fixed();
            else if (type == 2)
                dynamic();
            else
                fail("bad block type");
        } while (!last);
        // bits loads a byte only when it needs one, so fewer than eight bits are left over and
        // _pos already points at the checksum.
        _bitCount = 0;  // to the byte boundary
        if (_pos + 4 > _size) fail("missing checksum");
        std::uint32_t expected = (std::uint32_t(_in[_pos]) << 24) | (std::uint32_t(_in[_pos + 1]) << 16) |
                                 (std::uint32_t(_in[_pos + 2]) << 8) | _in[_pos + 3];
        // Adler-32 keeps two running sums. For the single byte 97, a becomes 98 and b becomes 98,
        // giving 0x00620062.
        std::uint32_t a = 1, b = 0;
        for (unsigned char c : _out) {
            a = (a + c) % 65521;
            b = (b + a) % 65521;
        }
        if (((b << 16) | a) != expected) fail("checksum mismatch");
        return std::move(_out);
    }

private:
    [[noreturn]] static void fail(const char* what) {
        throw std::runtime_error(std::string("inflate: ") + what);
    }

    // Takes bits from the low end of each byte and keeps the unused rest for the next call. From a
    // fresh byte 0x0d, bits(1) gives 1 and bits(2) then gives 2: a last block with dynamic codes.
    // Asking for 0 bits reads nothing and returns 0, which codes relies on for symbols without
    // extra bits.
    int bits(int need) {
        long val = _bitBuf;
        while (_bitCount < need) {
            if (_pos >= _size) fail("unexpected end of data");
            val |= long(_in[_pos++]) << _bitCount;
            _bitCount += 8;
        }
        _bitBuf = static_cast<int>(val >> need);
        _bitCount -= need;
        return static_cast<int>(val & ((1L << need) - 1));
    }

    // Every output byte passes through here, so the size limit holds for literals, copies and
    // stored blocks alike.
    void put(char c) {
        if (_out.size() >= _max) fail("output too large");
        _out.push_back(c);
    }

    void stored() {
        // A stored block starts on a byte boundary, so the leftover bits of the current byte are
        // padding and must go before _pos is used directly.
        _bitBuf = 0;
        _bitCount = 0;
        if (_pos + 4 > _size) fail("unexpected end of data");
        unsigned len = _in[_pos] | (_in[_pos + 1] << 8);
        unsigned nlen = _in[_pos + 2] | (_in[_pos + 3] << 8);
        _pos += 4;
        // The length comes twice, the second time with its bits inverted: 5 is paired with 0xfffa.
        if (len != (~nlen & 0xffff)) fail("bad stored block length");
        if (_pos + len > _size) fail("unexpected end of data");
        for (unsigned i = 0; i < len; ++i) put(static_cast<char>(_in[_pos++]));
    }

    // Reads one bit at a time and, at each length, checks whether the code falls among the codes
    // of that length. With lengths 1, 2, 2 for symbols 0, 1, 2, the bits 1, 1 miss at length 1,
    // then give code 3 with first 2 and index 1, so symbol[2] is returned.
    int decode(const Huffman& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= MAX_BITS; ++len) {
            code |= bits(1);
            int count = h.count[len];
            if (code - count < first) return h.symbol[index + (code - first)];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        fail("bad code");
    }

    // Builds a canonical code; returns < 0 for an over-subscribed set, > 0 for an incomplete one.
    static int construct(Huffman& h, const short* length, int n) {
        for (auto& c : h.count) c = 0;
        for (int s = 0; s < n; ++s) h.count[length[s]]++;
        // A set without codes counts as complete here; decode then fails on first use.
        if (h.count[0] == n) return 0;
        int left = 1;
        for (int len = 1; len <= MAX_BITS; ++len) {
            // left is the number of unused codes at this length. Lengths 1, 2, 2 take it from 2 to
            // 1, then from 2 to 0, a full set.
            left <<= 1;
            left -= h.count[len];
            if (left < 0) return left;
        }
        short offs[MAX_BITS + 1];
        // offs holds where the symbols of each length start; filling in symbol order gives the
        // canonical order within a length.
        offs[1] = 0;
        for (int len = 1; len < MAX_BITS; ++len) offs[len + 1] = static_cast<short>(offs[len] + h.count[len]);
        for (int s = 0; s < n; ++s)
            if (length[s] != 0) h.symbol[offs[length[s]]++] = static_cast<short>(s);
        return left;
    }

    void codes(const Huffman& lencode, const Huffman& distcode) {
        static const short LBASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const short LEXT[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const short DBASE[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const short DEXT[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            int symbol = decode(lencode);
            if (symbol < 256) {
                put(static_cast<char>(symbol));
            } else if (symbol == 256) {
                return;
            } else {
                symbol -= 257;
                // The fixed code can produce 286 and 287, which have no entry in the tables.
                if (symbol >= 29) fail("bad length symbol");
                // Symbol 265 becomes index 8: base 11 plus one extra bit, so a length of 11 or 12.
                int len = LBASE[symbol] + bits(LEXT[symbol]);
                int ds = decode(distcode);
                if (ds >= 30) fail("bad distance symbol");
                std::size_t dist = static_cast<std::size_t>(DBASE[ds] + bits(DEXT[ds]));
                if (dist > _out.size()) fail("distance too far back");
                // Copying byte by byte lets the source overlap what is being written: after "ab",
                // distance 2 and length 5 add "ababa".
                for (int i = 0; i < len; ++i) put(_out[_out.size() - dist]);
            }
        }
    }

    void fixed() {
        static Huffman lencode, distcode;
        // The tables are the same for every fixed block, so the static initializer builds them on
        // first use only.
        static bool built = [] {
            short lengths[288];
            int s = 0;
            for (; s < 144; ++s) lengths[s] = 8;
            for (; s < 256; ++s) lengths[s] = 9;
            for (; s < 280; ++s) lengths[s] = 7;
            for (; s < 288; ++s) lengths[s] = 8;
            construct(lencode, lengths, 288);
            for (s = 0; s < 30; ++s) lengths[s] = 5;
            // Thirty codes of five bits leave two unused, so this set is incomplete by design and
            // the result is not checked.
            construct(distcode, lengths, 30);
            return true;
        }();
        (void)built;
        codes(lencode, distcode);
    }

    void dynamic() {
        static const short ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        short lengths[320] = {};
        int nlen = bits(5) + 257, ndist = bits(5) + 1, ncode = bits(4) + 4;
        // These limits keep both lists within the 320 entries of lengths.
        if (nlen > 286 || ndist > 30) fail("bad counts");
        int index = 0;
        for (; index < ncode; ++index) lengths[ORDER[index]] = static_cast<short>(bits(3));
        for (; index < 19; ++index) lengths[ORDER[index]] = 0;
        Huffman lencode, distcode;
        if (construct(lencode, lengths, 19) != 0) fail("bad code lengths code");
        index = 0;
        // Literal and distance lengths form one sequence, so a repeat may run across the border
        // between them. The loop must finish before lencode is rebuilt, as it still decodes the
        // lengths.
        while (index < nlen + ndist) {
            int symbol = decode(lencode);
            if (symbol < 16) {
                lengths[index++] = static_cast<short>(symbol);
            } else {
                short len = 0;
                int repeat;
                if (symbol == 16) {
                    if (index == 0) fail("repeat with no first length");
                    len = lengths[index - 1];
                    repeat = 3 + bits(2);
                } else if (symbol == 17) {
                    repeat = 3 + bits(3);
                } else {
                    repeat = 11 + bits(7);
                }
                if (index + repeat > nlen + ndist) fail("too many lengths");
                while (repeat--) lengths[index++] = len;
            }
        }
        // Without a code for 256 the block could never end normally.
        if (lengths[256] == 0) fail("no end-of-block code");
        int err = construct(lencode, lengths, nlen);
        // An incomplete set passes only if no code is longer than one bit, which means a single
        // one-bit code.
        if (err < 0 || (err > 0 && nlen != lencode.count[0] + lencode.count[1]))
            fail("bad literal/length code");
        err = construct(distcode, lengths + nlen, ndist);
        if (err < 0 || (err > 0 && ndist != distcode.count[0] + distcode.count[1])) fail("bad distance code");
        codes(lencode, distcode);
    }

    const std::uint8_t* _in;
    std::size_t _size;
    std::size_t _max;
    std::size_t _pos = 0;
    // Bits already taken from the input but not yet used, lowest first; _bitCount says how many
    // are valid.
    int _bitBuf = 0;
    int _bitCount = 0;
    std::string _out;
};

}  // namespace

std::string inflateZlib(const std::uint8_t* data, std::size_t size, std::size_t maxOutput) {
    return Inflater(data, size, maxOutput).run();
}

}  // namespace engine
