/*
 * Enciphers and deciphers the exclusion list with Blowfish and turns the deciphered bytes into a
 * list of names. run handles both directions: whole 8-byte blocks are chained through a feedback
 * block that starts as the encipherment of an all-0xFF block, and runTail finishes any shorter
 * remainder byte by byte with the same feedback, so the output is always as long as the input.
 * read loads at most kExclusionListLimit bytes and deciphers them, and fromPlainBytes picks the
 * text encoding by byte-order mark before splitting out names. excludes then compares names
 * through asciiLowered.
 */
#include "installer/exclusion_list.h"

#include "foundation/text.h"

// The single-block Blowfish calls are deprecated in OpenSSL 3 in favour of EVP, whose Blowfish
// lives in the legacy provider; the block functions are what the feedback mode below needs.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <algorithm>
#include <array>
#include <fstream>

namespace tobira::installer {
namespace {

using Block = std::array<unsigned char, 8>;

// The key schedule is built once in the constructor; encrypt and decrypt each handle one 8-byte
// block on its own, so all chaining is left to run and runTail.
class Blowfish {
public:
    explicit Blowfish(std::string_view keyText) {
        std::string key;
        try {
            // A key that CP932 cannot encode falls back to the text's own bytes as given.
            key = toCp932(keyText);
        } catch (const EncodingError&) {
            key = std::string(keyText);
        }
        BF_set_key(&schedule_, static_cast<int>(key.size()),
                   reinterpret_cast<const unsigned char*>(key.data()));
    }
    Block encrypt(const Block& in) const { return run(in, BF_ENCRYPT); }
    Block decrypt(const Block& in) const { return run(in, BF_DECRYPT); }

private:
    Block run(const Block& in, int direction) const {
        Block out{};
        BF_ecb_encrypt(in.data(), out.data(), &schedule_, direction);
        return out;
    }
    BF_KEY schedule_{};
};

Block blockAt(std::string_view text, size_t offset) {
    Block block{};
    // The caller must keep offset + 8 within the text; the loop condition in run ensures this.
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(offset), 8, block.begin());
    return block;
}

Block xored(const Block& a, const Block& b) {
    Block out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = a[i] ^ b[i];
    return out;
}

// The tail shorter than a block: each byte against the first byte of the enciphered feedback;
// the feedback shifts one byte and takes the cipher byte into its last place.
void runTail(const Blowfish& cipher, Block& feedback, std::string_view in, std::string& out,
             bool enciphering) {
    // Each byte is xored with byte 0 of the feedback's encipherment, so the tail works as a stream
    // and needs no padding.
    for (char byte : in) {
        const auto c = static_cast<unsigned char>(byte);
        const unsigned char result = c ^ cipher.encrypt(feedback)[0];
        out.push_back(static_cast<char>(result));
        // The feedback takes the cipher-side byte: the output when enciphering and the input when
        // deciphering, so both directions update it the same way.
        const unsigned char cipherByte = enciphering ? result : c;
        const unsigned char last = feedback[7];
        // After the rotation, position 7 holds the old first byte; it is then overwritten by the
        // old last byte xored with the cipher byte.
        std::rotate(feedback.begin(), feedback.begin() + 1, feedback.end());
        feedback[7] = last ^ cipherByte;
    }
}

std::string run(std::string_view key, std::string_view in, bool enciphering) {
    const Blowfish cipher(key);
    Block feedback = cipher.encrypt(Block{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    std::string out;
    out.reserve(in.size());
    size_t offset = 0;
    for (; offset + 8 <= in.size(); offset += 8) {
        const Block block = blockAt(in, offset);
        // Enciphering computes C = E(P xor F); deciphering undoes it as P = D(C) xor F with the
        // same F.
        const Block result = enciphering ? cipher.encrypt(xored(block, feedback))
                                         : xored(cipher.decrypt(block), feedback);
        out.append(reinterpret_cast<const char*>(result.data()), result.size());
        // The next feedback is the cipher block xored into the old feedback, taken from result
        // when enciphering and from the input when deciphering, which keeps both sides in step.
        feedback = xored(enciphering ? result : block, feedback);
    }
    // With 20 input bytes, the blocks at offsets 0 and 8 go through the loop and the 4 bytes from
    // offset 16 go through runTail; an input shorter than 8 bytes goes wholly through runTail.
    runTail(cipher, feedback, in.substr(offset), out, enciphering);
    return out;
}

std::string fromUtf16(std::string_view bytes, bool bigEndian) {
    std::u32string text;
    // Bytes are read in pairs, and a trailing odd byte is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        char32_t unit = static_cast<char32_t>(hi << 8 | lo);
        // A high surrogate followed by a low one is combined: D83D then DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600. A surrogate without its partner is kept as a unit on its own.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const auto hi2 = static_cast<unsigned char>(bytes[bigEndian ? i + 2 : i + 3]);
            const auto lo2 = static_cast<unsigned char>(bytes[bigEndian ? i + 3 : i + 2]);
            const char32_t low = static_cast<char32_t>(hi2 << 8 | lo2);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        text.push_back(unit);
    }
    return toUtf8(text);
}

} // namespace

std::string blowfishEncipher(std::string_view key, std::string_view plain) { return run(key, plain, true); }
std::string blowfishDecipher(std::string_view key, std::string_view cipher) { return run(key, cipher, false); }

ExclusionList ExclusionList::fromPlainBytes(std::string_view bytes) {
    std::string text;
    // The byte-order mark is stripped before decoding; after a UTF-8 mark the rest is taken as
    // UTF-8 without checking.
    if (bytes.starts_with("\xFF\xFE")) text = fromUtf16(bytes.substr(2), false);
    else if (bytes.starts_with("\xFE\xFF")) text = fromUtf16(bytes.substr(2), true);
    else if (bytes.starts_with("\xEF\xBB\xBF")) text = std::string(bytes.substr(3));
    else text = fromCp932(bytes);

    // One name per item, whether the list separates them by commas or puts them on lines: a name
    // that matched nothing because of its line end would be overwritten by every update.
    ExclusionList list;
    for (const std::string& line : splitLines(text))
        for (const std::string& name : splitItems(line))
            if (!trim(name).empty()) list.names_.push_back(trim(name));
    return list;
}

ExclusionList ExclusionList::read(const std::filesystem::path& file, std::string_view key) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ExclusionListError(file.string() + " を開けません。");
    // A buffer of the limit's size caps how much is read. A shorter file sets eof and fail but not
    // bad, so only a real read error throws, and gcount then trims the buffer to the bytes
    // actually read.
    std::string bytes(kExclusionListLimit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) throw ExclusionListError(file.string() + " を読めません。");
    bytes.resize(static_cast<size_t>(in.gcount()));
    return fromPlainBytes(blowfishDecipher(key, bytes));
}

bool ExclusionList::excludes(std::string_view name) const {
    // Every item is lowered again on each call and compared with the lowered name; the first equal
    // item ends the scan.
    const std::string lowered = asciiLowered(name);
    return std::any_of(names_.begin(), names_.end(),
                       [&](const std::string& item) { return asciiLowered(item) == lowered; });
}

} // namespace tobira::installer
