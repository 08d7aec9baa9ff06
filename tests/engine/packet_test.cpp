/*
 * Checks the packet helpers: the checksum byte, the framing of packets and blocks, the sequence
 * digit, the opening packet, and the check of received blocks. Each expected string is derived
 * from the one before it. The checksum of a sequence digit and payload becomes the two hex digits
 * that framePacket and framedBlock append. checkBlock then has to accept exactly that framing and
 * refuse any single change to it.
 */
#include "engine/Packet.h"

#include <gtest/gtest.h>

using namespace zelny::packet;

TEST(Packet, ChecksumMakesTheSumZero) {
    EXPECT_EQ(checksum(""), 0);
    // The checksum is the byte that brings the byte sum to a multiple of 256: 0x01 + 0xFF = 0x100.
    EXPECT_EQ(checksum("\x01"), 0xFF);
    // Two 0x80 bytes already sum to 0x100, so no correction is needed and the result is 0.
    EXPECT_EQ(checksum(std::string("\x80\x80", 2)), 0);
    // 0x30 + "/10-00/" sums to 0x17C; 0x100 - 0x7C = 0x84
    EXPECT_EQ(checksumText("0/10-00/"), "84");
    // The text form is always two upper-case hex digits: 0x0F + 0xF1 = 0x100.
    EXPECT_EQ(checksumText("\x0F"), "F1");
}

TEST(Packet, FramingAndSequence) {
    // A framed packet is STX, the sequence digit, the payload, the checksum over digit and
    // payload, then CR.
    EXPECT_EQ(framePacket('0', "/10-00/"), "\x02"
                                           "0/10-00/84\r");
    // framedBlock has no STX. With an empty payload only the digit '3' (0x33) is summed, and 0x100
    // - 0x33 = 0xCD.
    EXPECT_EQ(framedBlock('3', ""), "3CD\r");
    EXPECT_EQ(nextSequence('0'), '1');
    EXPECT_EQ(nextSequence('8'), '9');
    // The sequence digit wraps from 9 back to 0.
    EXPECT_EQ(nextSequence('9'), '0');
    // The opening packet is three EOT bytes, the number zero-padded to six digits, then ENQ.
    EXPECT_EQ(openingPacket(1), "\x04\x04\x04"
                                "000001\x05");
    EXPECT_EQ(openingPacket(999999), "\x04\x04\x04"
                                     "999999\x05");
}

TEST(Packet, BlockCheck) {
    const std::string good = framedBlock('5', "/HDR1/");
    // A good block gives back its payload without the digit, checksum and CR. An empty payload
    // still gives an engaged empty string.
    EXPECT_EQ(checkBlock(good, '5'), std::optional<std::string>("/HDR1/"));
    EXPECT_EQ(checkBlock("3CD\r", '3'), std::optional<std::string>(""));

    struct Case {
        std::string block;
        char sequence;
    };
    // Each refused block breaks exactly one rule. The changed payload keeps the old checksum, and
    // the checksum has to be upper-case hex.
    const Case refused[] = {
        {good, '6'},                                     // wrong sequence digit
        {good.substr(0, good.size() - 1) + "\x03", '5'}, // not ended by CR
        {"5"
         "/HDR2/" +
             good.substr(good.size() - 3),
         '5'},          // payload changed
        {"3cd\r", '3'}, // lower-case checksum
        {"3C\r", '3'},  // too short
        {"", '0'},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(checkBlock(c.block, c.sequence)) << c.block;
}
