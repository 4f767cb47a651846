// Little- and big-endian numbers in byte buffers, read and written.

#include <gtest/gtest.h>

#include <vector>

#include "platform/files/byte_order.h"

using namespace platform;

// Literal bytes pin down the readers first, so the second test can use them to check values
// appended to a vector or stored in place.
TEST(ByteOrder, ReadsBothOrders) {
    // The bytes all differ and three have the top bit set, so a swapped index or a sign-extended
    // byte changes a result.
    const uint8_t b[4] = {0x01, 0x82, 0xC3, 0xF4};
    EXPECT_EQ(le16At(b), 0x8201u);
    EXPECT_EQ(le32At(b), 0xF4C38201u);
    EXPECT_EQ(be16At(b), 0x0182u);
    EXPECT_EQ(be32At(b), 0x0182C3F4u);
    static constexpr uint8_t kHigh[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    static_assert(le32At(kHigh) == 0xFFFFFFFFu && be16At(kHigh) == 0xFFFF);  // no sign from a promoted byte
}

TEST(ByteOrder, WritesWhatItReads) {
    std::vector<uint8_t> out;
    putLe16(out, 0x1234);
    putLe32(out, 0x89ABCDEF);
    putBe16(out, 0x1234);
    putBe32(out, 0x89ABCDEF);
    putLe16(out, 0xABCDE);  // only the low sixteen bits
    EXPECT_EQ(out, (std::vector<uint8_t>{0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF,
                                         0xDE, 0xBC}));
    // Offset 2 skips the first 16-bit value; offset 8 is 2 + 4 + 2.
    EXPECT_EQ(le32At(out.data() + 2), 0x89ABCDEFu);
    EXPECT_EQ(be32At(out.data() + 8), 0x89ABCDEFu);

    uint8_t at[6] = {};
    setLe16At(at, 0xBEEF);
    setLe32At(at + 2, 0xDEADBEEF);
    // Read after both stores, this also shows that the one at offset 2 left bytes 0 and 1 alone.
    EXPECT_EQ(le16At(at), 0xBEEFu);
    EXPECT_EQ(le32At(at + 2), 0xDEADBEEFu);
}
