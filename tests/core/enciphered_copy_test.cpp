/*
 * Tests encipherFile, which rewrites a file in place as a 44-byte header followed by the body
 * XORed with the key, and readEncipheredCopy, which checks the key and gives back the plain bytes.
 * The header holds a fixed eight-byte marker, then four bytes with zero high nibbles, then a
 * 32-byte key area filled with masked key bytes and then zeros.
 */
#include "store/enciphered_copy.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace tobira {
namespace {

using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// Gives each position a predictable byte, so any shifted or wrongly keyed byte shows up.
std::string body(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

TEST(EncipheredCopy, HeaderLayout) {
    TempFolder folder;
    writeBytes(folder / "a.dat", "hello");
    ASSERT_TRUE(encipherFile(folder / "a.dat", "key", false));
    const std::string bytes = readBytes(folder / "a.dat");
    ASSERT_EQ(bytes.size(), kEncipherHeaderSize + 5);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x17\0LOCKED", 8));
    // Only the high nibble of these four bytes is fixed.
    for (int i = 8; i < 12; ++i) EXPECT_EQ(static_cast<unsigned char>(bytes[i]) & 0xF0, 0) << i;
    EXPECT_EQ(static_cast<unsigned char>(bytes[12]), static_cast<unsigned char>('k' ^ kEncipherKeyMask));
    // The three masked key bytes fill 12 to 14. The area runs to byte 43, and the body starts at
    // 44.
    for (size_t i = 15; i < 44; ++i) EXPECT_EQ(bytes[i], '\0') << "rest of the key area is zero";
    EXPECT_EQ(bytes.substr(44), xorBlocks("hello", "key"));
    EXPECT_EQ(readEncipheredCopy(folder / "a.dat", "key"), "hello");
    // No temporary file is left behind beside the result.
    EXPECT_FALSE(std::filesystem::exists(folder / "a.$$$"));
}

TEST(EncipheredCopy, KeyRestartsAtEveryBlock) {
    const std::string key = "ninechars";
    const std::string plain = body(3000);
    const std::string out = xorBlocks(plain, key);
    // The key starts again at each 1024-byte block: 1023 uses key[1023 % 9], which is key[6],
    // while 1024 uses key[0] and 2049 uses key[1].
    EXPECT_EQ(out[1024], static_cast<char>(plain[1024] ^ key[0]));
    EXPECT_EQ(out[1023], static_cast<char>(plain[1023] ^ key[1023 % 9]));
    EXPECT_EQ(out[2049], static_cast<char>(plain[2049] ^ key[1]));
    EXPECT_EQ(xorBlocks(out, key), plain);
}

TEST(EncipheredCopy, LongKeyStoresThirtyTwoBytesButXorsWithAll) {
    TempFolder folder;
    const std::string key(40, 'q');
    const std::string longKey = std::string(32, 'a') + "0123456789";
    writeBytes(folder / "b.dat", body(2100));
    // Passing true keeps the source beside the result with the .org extension.
    ASSERT_TRUE(encipherFile(folder / "b.dat", longKey, true));
    const std::string bytes = readBytes(folder / "b.dat");
    // Only the first 32 bytes of the 42-byte key are stored, yet the body is XORed with all 42.
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(static_cast<unsigned char>(bytes[12 + i]), 'a' ^ kEncipherKeyMask);
    EXPECT_EQ(bytes.substr(44), xorBlocks(body(2100), longKey));
    EXPECT_EQ(readEncipheredCopy(folder / "b.dat", longKey), body(2100));
    EXPECT_EQ(readBytes(folder / "b.org"), body(2100)) << "the source kept as .org";
    EXPECT_THROW(readEncipheredCopy(folder / "b.dat", "wrong"), EncipherError);
    // The kept source has no header, so reading it as enciphered throws.
    EXPECT_THROW(readEncipheredCopy(folder / "b.org", longKey), EncipherError);
}

TEST(EncipheredCopy, FailuresReturnFalseAndLeaveTheSource) {
    TempFolder folder;
    writeBytes(folder / "c.dat", "data");
    // An empty key and a missing file both return false and leave the source unchanged.
    EXPECT_FALSE(encipherFile(folder / "c.dat", "", false));
    EXPECT_FALSE(encipherFile(folder / "missing.dat", "key", false));
    EXPECT_EQ(readBytes(folder / "c.dat"), "data");
}

} // namespace
} // namespace tobira
