#pragma once
// Line settings and time-outs of a serial port, and the rules that derive time-outs and the
// frame delay from the line settings.
//
// The records keep the shape and field names they had in the Windows build (`DCB`,
// `COMMTIMEOUTS`): settings files, the communication panel and the device session all speak in
// these terms. They are plain values; `CComport` maps them onto termios.

#include <cstdint>

namespace trv {

inline constexpr std::uint8_t NOPARITY = 0;
inline constexpr std::uint8_t ODDPARITY = 1;
inline constexpr std::uint8_t EVENPARITY = 2;
inline constexpr std::uint8_t MARKPARITY = 3;
inline constexpr std::uint8_t SPACEPARITY = 4;

inline constexpr std::uint8_t ONESTOPBIT = 0;
inline constexpr std::uint8_t ONE5STOPBITS = 1;  // becomes two stop bits on Linux
inline constexpr std::uint8_t TWOSTOPBITS = 2;

inline constexpr std::uint8_t DTR_CONTROL_DISABLE = 0;
inline constexpr std::uint8_t DTR_CONTROL_ENABLE = 1;
inline constexpr std::uint8_t RTS_CONTROL_DISABLE = 0;
inline constexpr std::uint8_t RTS_CONTROL_ENABLE = 1;
inline constexpr std::uint8_t RTS_CONTROL_HANDSHAKE = 2;  // hardware flow control (RTS/CTS)

// Line settings. BaudRate 0 means "never read from or applied to a device".
struct DCB {
    std::uint32_t DCBlength = 28;
    std::uint32_t BaudRate = 0;
    bool fBinary = false;      // kept for settings files; a Linux tty is always binary in raw mode
    bool fParity = false;      // check the parity of received characters
    bool fOutxCtsFlow = false;  // hold transmission while CTS is off
    std::uint8_t fDtrControl = DTR_CONTROL_DISABLE;
    std::uint8_t fRtsControl = RTS_CONTROL_DISABLE;
    bool fOutX = false;  // XON/XOFF flow control of our output
    bool fInX = false;   // XON/XOFF flow control of our input
    std::uint8_t ByteSize = 8;  // 5 to 8
    std::uint8_t Parity = NOPARITY;
    std::uint8_t StopBits = ONESTOPBIT;
    char XonChar = 0x11;
    char XoffChar = 0x13;

    bool operator==(const DCB&) const = default;
};

// Time-outs in milliseconds, with the Win32 read rule: a read of n bytes ends when n bytes have
// arrived, when ReadTotalTimeoutConstant + n * ReadTotalTimeoutMultiplier have passed (no total
// limit when both are 0), or when the gap after a received byte exceeds ReadIntervalTimeout
// (0: no interval limit). A write of n bytes may take WriteTotalTimeoutConstant +
// n * WriteTotalTimeoutMultiplier (no limit when both are 0).
struct COMMTIMEOUTS {
    std::uint32_t ReadIntervalTimeout = 0;
    std::uint32_t ReadTotalTimeoutMultiplier = 0;
    std::uint32_t ReadTotalTimeoutConstant = 0;
    std::uint32_t WriteTotalTimeoutMultiplier = 0;
    std::uint32_t WriteTotalTimeoutConstant = 0;

    bool operator==(const COMMTIMEOUTS&) const = default;
};

// The settings every new connection starts from: 8 data bits, no parity, one stop bit, binary,
// DTR and RTS held on, at the given speed.
DCB DefaultLineSettings(std::uint32_t baudRate = 9600);

// Bits on the line per character: start bit, data bits, stop bit, plus one for parity and one
// for a second stop bit (8N1 gives 10).
unsigned BitsPerCharacter(const DCB& dcb);

// Time-outs derived from the line settings: multipliers are the milliseconds per character (at
// least 1), the constants 1000 ms, and the interval sqrt(288000000 / BaudRate) + 200 ms (350 ms
// at 115200 bit/s). A speed of 0 is treated as 1 bit/s so that nothing divides by zero.
COMMTIMEOUTS TimeoutsFromLineSettings(const DCB& dcb);

// The silence kept before every Modbus request: 3.5 character times in whole milliseconds, 0
// when below 1 ms.
unsigned FrameDelayMs(const DCB& dcb);

}  // namespace trv
