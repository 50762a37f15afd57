#pragma once
// Dialling a telephone number for the user, who then takes the call on the
// handset: through the desktop's telephony handler for "tel:" addresses when
// there is one, else through a Hayes modem on a serial port (it dials with
// "ATDT<prefix><number>;" and hangs up once the user has picked up).
//
// The modem is looked for on the port of the registry setting "modem_port"
// when it is set ("/dev/ttyUSB0", "ttyUSB0" or "COM3", which is /dev/ttyS2),
// else on /dev/ttyS0 to /dev/ttyS9, then the USB serial devices.

#include <QString>
#include <QStringList>
#include <functional>

inline constexpr const char* kModemPortSetting = "modem_port";

// While set, a click on the window or Esc closes it and clears the flag.
inline bool GLB_call_in_progress = false;

namespace dialling_module {
void reset();
// Every wait of the modem dialogue hands its next step to the pump, which
// runs it later (default: from a timer, about 10 ms on, the program's windows
// and timers running meanwhile). Tests move their clock here.
void set_pump(std::function<void(std::function<void()> next)> pump);
// The window shown while a call is in progress (the progress window puts its
// own in); without one the call goes on without a window.
void set_call_window(void (*show)(const QString& dialled), void (*hide)());
}  // namespace dialling_module

// Dials the number with the auto-dial prefix before it. Through a modem the
// call returns at once and the dialogue goes on from the pump; a number
// dialled while another modem call is under way (up to the end of its
// hang-up) is dialled after it. A text that is
// empty, longer than 40 characters or not a telephone number (only digits,
// blanks and + * # , - . ( ) /) is refused with a message, nothing dialled.
void Dial_number(const QString& number);
// Asks the user to pick up the phone, then hands "tel:<number>" to the
// desktop's telephony handler.
void Dial_with_tapi(const QString& number);
// The ports tried for the modem, in order.
QStringList Modem_ports();
