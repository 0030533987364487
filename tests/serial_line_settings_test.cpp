// SPDX-License-Identifier: GPL-3.0-or-later
// The line attributes of every PortSetting, checked on the attributes themselves because a
// pseudo-terminal cannot show 7 data bits or parity.
#include <gtest/gtest.h>
#include <linux/serial.h>
#include <sys/sysmacros.h>

#include "platform/serial/line_settings.hpp"
#include "platform/serial/uart_presence.hpp"
#include "speech/port_settings.hpp"

namespace voxline {
namespace {

// Attributes as a freshly opened terminal has them: cooked, with the translations that
// would change bytes, odd parity and software flow control switched on.
termios cookedAttributes() {
    // Value-initialised, so flags not named below start clear. CLOCAL, CRTSCTS and PARENB are
    // among them, which lets the tests see these bits being added.
    termios t{};
    t.c_iflag = ICRNL | IXON | IXOFF | ISTRIP | INLCR | IGNCR | BRKINT | PARMRK | INPCK;
    t.c_oflag = OPOST | ONLCR | OCRNL;
    t.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
    // PARODD is set without PARENB, so parity is off but would come out odd once enabled. HUPCL is
    // there to show that a flag outside the setting survives.
    t.c_cflag = CS8 | CREAD | PARODD | HUPCL;
    // 38400 is neither of the speeds the settings use, so a speed left unset shows up as a
    // mismatch.
    cfsetospeed(&t, B38400);
    cfsetispeed(&t, B38400);
    return t;
}

TEST(SerialLineSettings, EverySettingGivesRawOutputWithItsFrame) {
    for (int number = 1; number <= 16; ++number) {
        const PortSetting s = portSettingByNumber(number);
        SCOPED_TRACE(s.text);
        termios t = cookedAttributes();
        applyPortSetting(t, s);

        // CSIZE is a field of several bits, not a flag, so the masked value is compared whole.
        EXPECT_EQ(t.c_cflag & CSIZE, s.dataBits == 7 ? CS7 : CS8);
        EXPECT_EQ((t.c_cflag & PARENB) != 0, s.parity == 'e');
        // Holds for settings without parity too: the leftover PARODD must go even where PARENB
        // stays off.
        EXPECT_EQ(t.c_cflag & PARODD, 0u) << "parity must be even";
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, s.stopBits == 2);
        EXPECT_EQ(t.c_cflag & (CLOCAL | CRTSCTS), tcflag_t(CLOCAL | CRTSCTS));
        EXPECT_EQ(cfgetospeed(&t), s.baud == 2400 ? B2400 : B9600);
        EXPECT_EQ(cfgetispeed(&t), s.baud == 2400 ? B2400 : B9600);

        EXPECT_EQ(t.c_oflag & (OPOST | ONLCR | OCRNL), 0u) << "output bytes would change";
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ISTRIP | ICRNL), 0u);
        EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        EXPECT_NE(t.c_cflag & HUPCL, 0u) << "flags the setting does not name are kept";
    }
}

TEST(SerialLineSettings, WhatTheDeviceDidNotTakeIsNamed) {
    const PortSetting e71 = portSettingByNumber(13);  // com1:9600,e,7,1
    // The baseline for the cases below. Each variant copies it and spoils one aspect, so the
    // expected message can be traced to that change.
    termios asked = cookedAttributes();
    applyPortSetting(asked, e71);
    termios ptyLike = asked;  // a pseudo-terminal forces 8 bits without parity, receiver on
    ptyLike.c_cflag = (ptyLike.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8 | CREAD;
    termios slow = asked;
    // The message must name the 9600 baud that was asked for, not the 38400 found here.
    cfsetospeed(&slow, B38400);
    termios cooked = asked;
    cooked.c_oflag |= OPOST;
    termios noHandshake = asked;
    noHandshake.c_cflag &= ~tcflag_t(CRTSCTS);
    termios oddParity = asked;
    // PARENB is still set from the 7E1 request, so this is working parity of the wrong kind, and
    // it counts as a framing refusal.
    oddParity.c_cflag |= PARODD;

    // The pseudo-terminal attributes appear twice: frameMatters alone decides whether the lost 7E1
    // frame is refused. The speed, output and handshake rows pass false, showing that those are
    // judged even when the frame is not.
    const struct {
        const char* name;
        termios applied;
        bool frameMatters;
        std::string refused;
    } cases[] = {
        {"all taken", asked, true, ""},
        {"pseudo-terminal frame", ptyLike, false, ""},
        {"serial port frame", ptyLike, true, "the device does not take 7E1 framing"},
        {"odd parity", oddParity, true, "the device does not take 7E1 framing"},
        {"baud rate", slow, false, "the device does not take 9600 baud"},
        {"output processing", cooked, false, "the device does not take raw output"},
        {"handshake", noHandshake, false, "the device does not take hardware handshake"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settingRefused(c.applied, e71, c.frameMatters), c.refused);
    }
}

// A character costs a start bit, the data bits, a parity bit if there is one, and the stop bits:
// 7E2 is 1 + 7 + 1 + 2 = 11. Time is bytes * bits / baud in milliseconds, rounded up: 500 * 11 /
// 2400 gives 2291.67, hence 2292. The rows that divide evenly, such as 1100, catch rounding that
// adds one regardless.
TEST(SerialLineSettings, SerialTimeCountsEveryBitOfTheFrame) {
    const struct {
        int number;
        std::size_t bytes;
        int bits;
        long long ms;
    } cases[] = {
        {9, 61, 10, 64},      // 9600 8N1: 610 bits, 63.5 ms rounded up
        {9, 0, 10, 0},        // nothing to send takes no time
        {11, 960, 11, 1100},  // 9600 8N2
        {13, 960, 10, 1000},  // 9600 7E1
        {15, 960, 11, 1100},  // 9600 7E2
        {1, 240, 10, 1000},   // 2400 8N1
        {7, 500, 11, 2292},   // 2400 7E2: 5500 bits
    };
    for (const auto& c : cases) {
        const PortSetting s = portSettingByNumber(c.number);
        SCOPED_TRACE(s.text);
        EXPECT_EQ(bitsPerCharacter(s), c.bits);
        EXPECT_EQ(serialTime(c.bytes, s).count(), c.ms);
    }
}

// Three things must hold together before a UART counts as missing: the node is a PC serial port,
// the driver gave its information, and the type is PORT_UNKNOWN. Each row expecting false breaks
// one of them.
TEST(SerialUartPresence, OnlyAPcSerialNodeOfUnknownTypeHasNoUart) {
    // Major 4 is shared: virtual consoles have the minors below 64 and ttyS0 starts at 64, so the
    // major number alone cannot tell tty1 from a serial port.
    const struct {
        const char* name;
        dev_t device;
        bool haveSerialInfo;
        int type;
        bool missing;
    } cases[] = {
        {"ttyS1 without hardware", makedev(4, 65), true, PORT_UNKNOWN, true},
        {"ttyS0 with a 16550A", makedev(4, 64), true, PORT_16550A, false},
        {"ttyUSB0 (USB adapters report type 0)", makedev(188, 0), true, PORT_UNKNOWN, false},
        {"ttyACM0 (USB modem class)", makedev(166, 0), true, PORT_UNKNOWN, false},
        {"tty1, a virtual console", makedev(4, 1), true, PORT_UNKNOWN, false},
        {"ttyS2 that did not answer", makedev(4, 66), false, PORT_UNKNOWN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Device numbers and types are passed as plain values, so none of these nodes has to exist
        // on the test machine.
        EXPECT_EQ(uartMissing(c.device, c.haveSerialInfo, c.type), c.missing);
    }
}

}  // namespace
}  // namespace voxline
