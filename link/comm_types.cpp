/*
 * Turns line settings into the numbers the link times itself by: bits per character, the read and
 * write time-outs, and the silence before each request. Each of these divides by the speed raised
 * to at least 1, so a DCB with BaudRate 0 still gives finite values.
 */
#include "link/comm_types.h"

#include <algorithm>
#include <cmath>

namespace trv {

DCB DefaultLineSettings(std::uint32_t baudRate) {
    DCB dcb;
    dcb.BaudRate = baudRate;
    dcb.fBinary = true;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    return dcb;
}

unsigned BitsPerCharacter(const DCB& dcb) {
    return dcb.ByteSize + 2u + (dcb.Parity != NOPARITY ? 1u : 0u) +
           (dcb.StopBits != ONESTOPBIT ? 1u : 0u);
}

COMMTIMEOUTS TimeoutsFromLineSettings(const DCB& dcb) {
    const std::uint32_t baud = std::max<std::uint32_t>(dcb.BaudRate, 1);
    // At 9600 bit/s with 8N1 this is 10 * 1000 / 9600, truncated to 1 ms per character. Above
    // 10000 bit/s the integer division gives 0, and the floor of 1 applies.
    const std::uint32_t perCharacter = std::max<std::uint32_t>(BitsPerCharacter(dcb) * 1000u / baud, 1);
    COMMTIMEOUTS t;
    t.ReadTotalTimeoutMultiplier = perCharacter;
    t.WriteTotalTimeoutMultiplier = perCharacter;
    t.ReadTotalTimeoutConstant = 1000;
    t.WriteTotalTimeoutConstant = 1000;
    t.ReadIntervalTimeout =
        baud == 115200 ? 350u : static_cast<std::uint32_t>(std::sqrt(288000000.0 / baud) + 200.0);
    return t;
}

unsigned FrameDelayMs(const DCB& dcb) {
    const double baud = std::max<std::uint32_t>(dcb.BaudRate, 1);
    // At 9600 bit/s with 8N1: 10 * 3.5 * 1000 / 9600 = 3.65, kept as 3 ms. At 115200 bit/s it is
    // 0.30, which gives 0.
    const double delay = BitsPerCharacter(dcb) * 3.5 * 1000.0 / baud;
    return delay < 1.0 ? 0u : static_cast<unsigned>(delay);
}

}  // namespace trv
